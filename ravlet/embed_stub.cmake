# Turns the assembled flash reader into a C++ source: cmake -DIN=bin -DOUT=cpp -P this.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR bytes "${digits} / 2")
if(NOT bytes EQUAL 68)
    message(FATAL_ERROR "the flash reader must be 68 bytes, not ${bytes}")
endif()
string(REGEX REPLACE "(..)" "0x\\1," body "${hex}")
file(WRITE ${OUT} "// Generated from flashread.S when the project is built.\n"
    "#include \"ravlet/esp_loader.h\"\n\n"
    "const uint8_t kFlashReadStub[kFlashReadStubSize] = {${body}};\n")
