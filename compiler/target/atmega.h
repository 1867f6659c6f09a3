// The ATmega family and the AT90USB and AT90CAN chip groups built on it.
#pragma once
#include "compiler/target/avr8.h"

class ATmega : public AVR8 {
public:
    ATmega(int32_t chipIndex, int32_t variant);

protected:
    void SetFlash(uint32_t kb, uint32_t pageSize) override;
    // The group row of the chip index.
    void SelectChip();
    // The 64- and 100-pin chips: ports up to last, external memory, INT0 to INT7 and
    // output-compare modulation.
    void SetLargeChip(int32_t last);
};

class ATmegaX8 : public ATmega {
public:
    ATmegaX8(int32_t chipIndex, int32_t variant);
};

class ATmega85x5 : public ATmega {
public:
    ATmega85x5(int32_t chipIndex, int32_t variant);
};

class ATmega16X : public ATmega {
public:
    ATmega16X(int32_t chipIndex, int32_t variant);
};

class ATmegaX : public ATmega {
public:
    ATmegaX(int32_t chipIndex, int32_t variant);
};

class ATmegaX4 : public ATmega {
public:
    ATmegaX4(int32_t chipIndex, int32_t variant);
    bool PinHasCapability(uint32_t pin, uint32_t mask) const override;

private:
    uint32_t altInputCapturePin = 0;
};

class ATmega64_128 : public ATmega {
public:
    ATmega64_128(int32_t chipIndex, int32_t variant);
};

class ATmegaX1 : public ATmega {
public:
    ATmegaX1(int32_t chipIndex, int32_t variant);
};

class ATmegaX0 : public ATmega {
public:
    ATmegaX0(int32_t chipIndex, int32_t variant);
    bool IsValidPort(int32_t n) const override { return n != 8 && ATmega::IsValidPort(n); }
};

class ATmegaXU2 : public ATmega {
public:
    ATmegaXU2(int32_t chipIndex, int32_t variant);
    uint32_t VectorSize() const override { return 4; }
};

class ATmegaXU4 : public ATmega {
public:
    ATmegaXU4(int32_t chipIndex, int32_t variant);
};

class AT90USB : public ATmega {
public:
    AT90USB(int32_t chipIndex, int32_t variant);
    uint32_t VectorSize() const override { return 4; }
};

class AT90CAN : public ATmega {
public:
    AT90CAN(int32_t chipIndex, int32_t variant);
};
