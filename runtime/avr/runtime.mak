# The runtime library of one AVR device, built from the sources beside this file into the
# current folder: avr/lib/lib$(LIB).a (the device library) and avr/ST/libST_$(LIB).a and
# avr/MT/libMT_$(LIB).a (the task libraries), with $(SUFFIX) behind each name. The compiler
# runs it on the first build for a device (and the build of the tool chain for the devices
# it ships), with the chip's facts from its device tables in vdchip.h in the current folder:
#
#   make -f runtime.mak MCU=atmega644p LIB=mega644p FAMILY=classic [SUFFIX=_d] [STRICT=1]
#
# FAMILY is classic or xmega; STRICT=1 turns warnings into errors. When the tool chain
# cannot build for the device, the file "reason" says why in one line.

RT := $(patsubst %/,%,$(dir $(lastword $(MAKEFILE_LIST))))
SRC := $(RT)/src
XMEGA := $(RT)/xmega
VDLIB := $(RT)/..

CC := avr-gcc
AR := avr-ar
CFLAGS := -mmcu=$(MCU) -Os -std=gnu99 -Wall -Wextra -funsigned-char -ffunction-sections \
	-fdata-sections -I$(VDLIB) -I. -include vdchip.h $(if $(STRICT),-Werror)

# The members every family shares.
COMMON := startup watchdog_off halt heap console console_open sendbyte print totext numbers strings rtc bits pins objects \
	random date queue baud pulse spi i2c_cmd clock onewire semaphore memory progwrite comctl \
	comany console_in serin sendhex sysinfo prescaler pwm dac timers timer_speeds rtc_update clock_date \
	conpin swspi swi2c swuart x10 x10chan x10_isr
# The classic chips' own: their serial ports, converter, interrupts, timers and Flash writes.
CLASSIC := adc adc_transfer usarts com_hw com1_isr com2_isr com7_isr com8_isr spi_port i2c \
	interrupts int0_isr int1_isr int2_isr int3_isr int4_isr int5_isr int6_isr int7_isr \
	pcint0_isr pcint1_isr pcint2_isr pcint3_isr anacomp_isr watchdog debug bus pwm_timer flashwrite
# The ATxmega's own (avr/xmega), in place of the classic chips'.
XMEGA_OWN := system console usart com_hw debug baud_table rtc_timer pins adc dac flashwrite \
	watchdog sleep interrupts spi i2c pwm_timer capture spi_slave i2c_slave

# The ATxmega's interrupt members, one each by the name the program requests: the serial
# channels (channel:position of their USART, avr/xmega/com_isr.c), and the WaitForInterrupt
# handlers (avr/src/interrupts.h) of the ports' two interrupts (port:unit:task state) and of
# the analog comparators' two and their window (comparator:unit:task state), written here.
XMEGA_COMS := 1:0 2:1 7:2 8:3 9:4 10:5 11:6 12:7
XMEGA_PORT_WAITS := A:0:18 A:1:19 B:0:20 B:1:21 C:0:22 C:1:23 D:0:24 D:1:25 E:0:26 E:1:27 \
	F:0:28 F:1:29 H:0:30 H:1:31 J:0:32 J:1:33 K:0:34 K:1:35 Q:0:36 Q:1:37
XMEGA_COMP_WAITS := A:0:38 A:1:39 A:W:40 B:0:41 B:1:42 B:W:43

# The n-th part of a list entry; a routine called with the parts of an entry.
part = $(word $(1),$(subst :, ,$(2)))
entry = $(call $(1),$(call part,1,$(2)),$(call part,2,$(2)),$(call part,3,$(2)))

ifeq ($(FAMILY),xmega)
DEVICE_OBJECTS := $(COMMON:%=obj/src/%.o) $(XMEGA_OWN:%=obj/xmega/%.o) \
	$(foreach c,$(XMEGA_COMS),obj/gen/com$(call part,1,$(c))_isr.o) \
	$(foreach w,$(XMEGA_PORT_WAITS),obj/gen/pcint$(call part,1,$(w))$(call part,2,$(w)).o) \
	$(foreach w,$(XMEGA_COMP_WAITS),obj/gen/anaComp$(call part,1,$(w))$(call part,2,$(w)).o)
else
DEVICE_OBJECTS := $(COMMON:%=obj/src/%.o) $(CLASSIC:%=obj/src/%.o)
endif
ST_OBJECTS := obj/src/task_st.o obj/src/task_st_refs.o obj/src/rtc_st.o
MT_OBJECTS := obj/src/task_mt.o obj/src/rtc_mt.o

ARCHIVES := avr/lib/lib$(LIB)$(SUFFIX).a avr/ST/libST_$(LIB)$(SUFFIX).a \
	avr/MT/libMT_$(LIB)$(SUFFIX).a
HEADERS := $(wildcard $(SRC)/*.h $(XMEGA)/*.h) $(VDLIB)/vandrel.h vdchip.h

all: $(ARCHIVES)

avr/lib/lib$(LIB)$(SUFFIX).a: $(DEVICE_OBJECTS)
avr/ST/libST_$(LIB)$(SUFFIX).a: $(ST_OBJECTS)
avr/MT/libMT_$(LIB)$(SUFFIX).a: $(MT_OBJECTS)
$(ARCHIVES):
	@mkdir -p $(@D)
	@rm -f $@
	$(AR) rcs $@ $^

# The tool chain must know the device and have its register header: anything else would
# end in a flood of errors about every register.
obj/probe: vdchip.h
	@mkdir -p $(@D)
	@$(CC) -mmcu=$(MCU) -E -x c /dev/null -o /dev/null 2>/dev/null || \
	{ echo "avr-gcc does not know the $(MCU)" > reason; exit 1; }
	@printf '#include <avr/io.h>\n' | $(CC) -mmcu=$(MCU) -E -Werror -x c - -o /dev/null \
	2>/dev/null || { echo "avr-libc has no device header for the $(MCU)" > reason; exit 1; }
	@touch $@

obj/src/%.o: $(SRC)/%.c $(HEADERS) obj/probe
	@mkdir -p $(@D)
	$(CC) $(CFLAGS) -c $< -o $@
obj/src/%.o: $(SRC)/%.S $(HEADERS) obj/probe
	@mkdir -p $(@D)
	$(CC) $(CFLAGS) -c $< -o $@
obj/xmega/%.o: $(XMEGA)/%.c $(HEADERS) obj/probe
	@mkdir -p $(@D)
	$(CC) $(CFLAGS) -c $< -o $@
obj/xmega/%.o: $(XMEGA)/%.S $(HEADERS) obj/probe
	@mkdir -p $(@D)
	$(CC) $(CFLAGS) -c $< -o $@

# The ATxmega's serial channel members: channel, USART position.
define com_member
obj/gen/com$(1)_isr.o: $(XMEGA)/com_isr.c $(HEADERS) obj/probe
	@mkdir -p $$(@D)
	$$(CC) $$(CFLAGS) -DVD_COM_CHANNEL=$(1) -DVD_COM_POSITION=$(2) -c $$< -o $$@
endef
$(foreach c,$(XMEGA_COMS),$(eval $(call entry,com_member,$(c))))

# A WaitForInterrupt handler: its name, vector, the statement that disarms its source,
# the task state; written out, since only a name written whole can be asked whether the
# chip has it. Nothing where the chip lacks the vector.
define wait_member
obj/gen/$(1).c: $(RT)/runtime.mak
	@mkdir -p $$(@D)
	@printf '#include "%s/xmega.h"\n#include "%s/interrupts.h"\n#if defined(%s)\n%s\n#endif\n' \
	'$(abspath $(XMEGA))' '$(abspath $(SRC))' '$(2)' \
	'VD_WAIT_HANDLER(vd_$(1)_ISR, $(2), $(3), $(4))' > $$@
obj/gen/$(1).o: obj/gen/$(1).c $(HEADERS) obj/probe
	$$(CC) $$(CFLAGS) -c $$< -o $$@
endef
# The handlers of a port's interrupt (port, unit, task state) and a comparator's (comparator,
# unit or W for its window, task state).
port_wait = $(call wait_member,pcint$(1)$(2),PORT$(1)_INT$(2)_vect,$(strip \
	)PORT$(1).INTCTRL &= (uint8_t)~PORT_INT$(2)LVL_gm,$(3))
comparator_wait = $(call wait_member,anaComp$(1)$(2),AC$(1)_AC$(2)_vect,$(if $(filter W,$(2)),$(strip \
	)AC$(1).WINCTRL &= (uint8_t)~AC_WINTLVL_gm,AC$(1).AC$(2)CTRL &= (uint8_t)~AC_INTLVL_gm),$(3))
$(foreach w,$(XMEGA_PORT_WAITS),$(eval $(call entry,port_wait,$(w))))
$(foreach w,$(XMEGA_COMP_WAITS),$(eval $(call entry,comparator_wait,$(w))))

.PHONY: all
.DELETE_ON_ERROR:
