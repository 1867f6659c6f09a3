TARGET = strings.bin
MCU = atmega328p
F_CPU = 16000000
VDLIBDIR = /work/main/build-bench/bin/vdlib
LDSDIR = $(VDLIBDIR)/avr/ldscripts
TASKLIB = "$(VDLIBDIR)/avr/ST/libST_mega328p.a"
DEVLIB = "$(VDLIBDIR)/avr/lib/libmega328p.a"
LDSCRIPT = -Wl,-L,"$(LDSDIR)" -Wl,-T,vandrel_avr5.lds
MAPSYM = -Wl,--defsym,vdSendByte=vdSendByteHW
CPPSRC =
CSRC = \
strings.c
ASRC =
BFLAGS = -mmcu=$(MCU) -DVANDREL_APP
BFLAGS += -DVD_MOD_NAME=$(basename $(notdir $<))
BFLAGS += -I"$(VDLIBDIR)" -iquote .
FLAGS = -DF_CPU=$(F_CPU)UL $(BFLAGS)
FLAGS += -gdwarf-2 -Os
FLAGS += -Wall -Wno-main -Wno-unused-function -Wno-unused-variable -Wno-unused-but-set-variable
FLAGS += -funsigned-char
FLAGS += -fno-strict-aliasing
FLAGS += -finline-limit=10 -ffunction-sections -fdata-sections
AFLAGS = -DF_CPU=$(F_CPU) $(BFLAGS) -x assembler-with-cpp
CFLAGS = $(FLAGS) -Wstrict-prototypes -std=gnu99 -fgnu89-inline
CPPFLAGS = $(FLAGS) -std=c++0x -felide-constructors -fno-exceptions
LDFLAGS = -mmcu=$(MCU) -Wl,--gc-sections,--relax $(LIBDIR) $(BOOT_BLK) $(LDSCRIPT) $(MAPSYM)
LDLIBS = -Wl,--start-group $(TASKLIB) $(DEVLIB)
LDLIBS += -lm -Wl,--end-group
CC = avr-gcc
AR = avr-ar
OBJCOPY = avr-objcopy
NM = avr-nm
ECHO = echo
REMOVE = rm -f
EXT = .i1
STUB = "$(VDLIBDIR)/avr/arch/vandrel_avr5.o"
OBJ = $(CPPSRC:.cpp=.o) $(CSRC:.c=.o) $(ASRC:.S=.o)
EXTOBJ =
EEPROM = $(basename $(TARGET)).eeb
all : $(TARGET) $(EEPROM) $(basename $(TARGET)).sym
	$(REMOVE) $(basename $(TARGET))$(EXT) $(OBJ) $(CSRC:.c=.s) $(CPPSRC:.cpp=.s)
$(basename $(TARGET))$(EXT) : $(OBJ)
	$(CC) -o $(basename $(TARGET))$(EXT) $(LDFLAGS) $(STUB) $(TASKLIB) $(OBJ) $(EXTOBJ) $(LDLIBS)
%.o : %.c
	$(CC) -c $(CFLAGS) $< -o $@
%.o : %.S
	$(CC) -c $(AFLAGS) $< -o $@
%.bin : %$(EXT)
	$(OBJCOPY) -R .vd_sys_eeprom -R .vd_usr_eeprom -R .eeprom -R .boot_block -O binary $< $@
%.eeb : %$(EXT)
	$(OBJCOPY) -j .eeprom --no-change-warnings --set-section-flags=.eeprom=alloc,load --change-section-lma .eeprom=0 -O binary $< $@
%.sym : %$(EXT)
	$(NM) -n $< > $@
