/* The reference hosts of the key-path benchmark: the same program built once against
 * GNU readline and once against libedit (through its readline-compatible interface).
 * Like quenlo's example host, it prints each line read back as "[line]" after the
 * prompt "> " and keeps non-empty lines in the history; with --history FILE it first
 * loads FILE (one entry a line, oldest first) with add_history. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef LINE_HOST_LIBEDIT
#include <editline/readline.h>
#else
#include <readline/history.h>
#include <readline/readline.h>
#endif

static int loadHistory(const char* path) {
  FILE* f = fopen(path, "r");
  if (f == NULL) return -1;
  char* line = NULL;
  size_t cap = 0;
  ssize_t n;
  while ((n = getline(&line, &cap, f)) > 0) {
    if (line[n - 1] == '\n') line[n - 1] = '\0';
    add_history(line);
  }
  free(line);
  fclose(f);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "--history") == 0 && loadHistory(argv[2]) != 0) return 1;
  char* line;
  while ((line = readline("> ")) != NULL) {
    if (*line) add_history(line);
    printf("[%s]\n", line);
    fflush(stdout);
    free(line);
  }
  printf("EOF\n");
  return 0;
}
