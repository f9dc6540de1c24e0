// The main of the benchmark programs that have none of their own: the library's, except that a
// run that failed makes the exit status non-zero.
#include "bench/support/bench_main.h"

int main(int argc, char** argv) { return ky::bench::RunBenchmarks(argc, argv); }
