/* Test program without data: code in RAM and in flash only. */
__attribute__((section(".irom0.text"))) int twice(int x) { return 2 * x; }

void app_main(void) {
    volatile int result = twice(3);
    (void)result;
}
