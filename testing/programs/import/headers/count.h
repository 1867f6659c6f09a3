/* Declares a one-field struct and a function that takes a plain int. */
struct count { int n; };
int counted(int n);
