# Turns the assembled flash reader into a C++ source: cmake -DIN=bin -DOUT=cpp -P this.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR bytes "${digits} / 2")
math(EXPR partial "${bytes} % 4")
if(bytes EQUAL 0 OR NOT partial EQUAL 0)
    message(FATAL_ERROR "the flash reader must be whole words, not ${bytes} bytes")
endif()
string(REGEX REPLACE "(..)" "0x\\1," body "${hex}")
file(WRITE ${OUT} "// Generated from flashread.S when the project is built.\n"
    "#include \"ravlet/esp_loader.h\"\n\n"
    "const uint8_t kFlashReadStub[] = {${body}};\n"
    "const size_t kFlashReadStubSize = sizeof kFlashReadStub;\n")
