/* Test program: one routine in each code region and data of each kind, with
   literals and DPORT data in sections of their own as SDK builds have them. */
int counter = 0x1234;
int scratch[64];
const char greeting[] = "hello from the flash image";
__attribute__((section(".lit4"), used)) const int lit_word = 0x2468ACE0;
__attribute__((section(".dport0.rodata"), used)) const int dport_word = 0x13579BDF;

__attribute__((section(".irom0.text"))) int flash_routine(int x) { return x * 3 + greeting[x & 7]; }

void app_main(void) {
    for (int i = 0; i < 64; i++) scratch[i] = flash_routine(i) + counter;
    counter++;
}
