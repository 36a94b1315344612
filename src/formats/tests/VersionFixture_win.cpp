// Never run: the tests read the version resource of this program's file.
int main() { return 0; }
