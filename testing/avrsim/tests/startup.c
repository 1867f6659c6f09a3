/* A program with the tool chain's own start-up code and vector table, which tell the chip
   it was built for. */
int main(void) {
    for (;;) {
    }
}
