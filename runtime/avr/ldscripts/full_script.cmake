# Writes the linker script of one architecture: the linker's own default script for it,
# with the runtime's EEPROM sections placed before .eeprom and its checks at the end.
# A whole script keeps the link log clean, where an added script would name the eeprom
# region before the default script declares it.
# cmake -DLD=<ld> -DEMULATION=<avr5> -DSECTIONS=<eeprom.lds> -DCHECKS=<checks.lds>
#       -DOUTPUT=<vandrel_avr5.lds> -P full_script.cmake
execute_process(COMMAND ${LD} -m${EMULATION} --verbose
    OUTPUT_VARIABLE verbose RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${LD} -m${EMULATION} --verbose failed: ${status}")
endif()

# The default script is printed between two lines of '=' characters.
string(REGEX MATCH "\n=+\n(.*)\n=+\n" found "${verbose}")
set(script "${CMAKE_MATCH_1}")
string(REGEX MATCH "\n  \\.eeprom[ \t]*:" anchor "${script}")
if(NOT found OR NOT anchor)
    message(FATAL_ERROR "no .eeprom section in the default linker script of ${EMULATION}")
endif()

# The architecture is left to the linker's emulation, which avr-gcc picks for the chip:
# the scripts of one family differ in nothing else, and the compiler's family names do
# not always match the tool chain's.
string(REGEX REPLACE "\nOUTPUT_ARCH\\([^)]*\\)" "" script "${script}")

file(READ ${SECTIONS} sections)
file(READ ${CHECKS} checks)
string(FIND "${script}" "${anchor}" at)
string(SUBSTRING "${script}" 0 ${at} head)
string(SUBSTRING "${script}" ${at} -1 tail)
file(WRITE ${OUTPUT}.tmp "${head}\n${sections}${tail}\n${checks}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
