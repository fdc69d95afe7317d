#pragma once
// Kept for the benches that still include it: everything it held is in bench_support.h.
#include "bench_support.h"
