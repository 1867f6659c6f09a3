/* One function, nothing else. */
int plain(int value);
