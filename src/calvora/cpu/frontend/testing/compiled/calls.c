// Control flow as a compiler builds it: dense switches (jump tables of code
// addresses), computed gotos, calls through function pointers held in tables
// and passed as arguments, recursion and backtracking with stack frames,
// arguments beyond the registers, variable arguments and structures
// returned through memory.
//
// Every case entry is t_NAME(a, b, out): two input arrays and an output
// array (compiled/cases.py gives their types and contents).
#include <stdarg.h>
#include <stdint.h>

#include "freestanding.h"

#define NOINLINE __attribute__((noinline))

// -- A byte-code machine: one switch over dense opcodes ---------------------------

enum {
  kPush, kAdd, kSub, kMul, kDup, kSwap, kJumpNotZero, kDecrement, kXor, kShiftLeft,
  kDrop, kOver, kHalt,
};

// Runs the program on an eight-entry stack; answers the top of the stack
// and counts the instructions executed.
static uint32_t run_bytecode(const uint8_t* code, uint32_t* steps) {
  uint32_t stack[8] = {0};
  uint32_t sp = 0, pc = 0, count = 0;
  for (;;) {
    const uint8_t op = code[pc++];
    ++count;
    switch (op) {
      case kPush: stack[sp++ & 7] = code[pc++]; break;
      case kAdd: --sp; stack[(sp - 1) & 7] += stack[sp & 7]; break;
      case kSub: --sp; stack[(sp - 1) & 7] -= stack[sp & 7]; break;
      case kMul: --sp; stack[(sp - 1) & 7] *= stack[sp & 7]; break;
      case kDup: stack[sp & 7] = stack[(sp - 1) & 7]; ++sp; break;
      case kSwap: {
        const uint32_t t = stack[(sp - 1) & 7];
        stack[(sp - 1) & 7] = stack[(sp - 2) & 7];
        stack[(sp - 2) & 7] = t;
        break;
      }
      case kJumpNotZero: {
        const uint8_t target = code[pc++];
        if (stack[(sp - 1) & 7] != 0) pc = target;
        break;
      }
      case kDecrement: stack[(sp - 1) & 7] -= 1; break;
      case kXor: --sp; stack[(sp - 1) & 7] ^= stack[sp & 7]; break;
      case kShiftLeft: stack[(sp - 1) & 7] <<= code[pc++] & 31; break;
      case kDrop: --sp; break;
      case kOver: stack[sp & 7] = stack[(sp - 2) & 7]; ++sp; break;
      case kHalt:
      default:
        *steps = count;
        return stack[(sp - 1) & 7];
    }
  }
}

void t_bytecode(const uint8_t* a, const uint8_t* b, uint32_t* out) {
  (void)b;
  out[0] = run_bytecode(a, &out[1]);
}

// -- Computed gotos: a table of label addresses ----------------------------------

void t_computed_goto(const uint8_t* a, const uint32_t* b, uint32_t* out) {
  static void* const kTargets[] = {&&increment, &&twice, &&negate, &&flip, &&end};
  uint32_t acc = b[0], pc = 0, steps = 0;
#define NEXT goto* kTargets[a[pc++] % 5]
  NEXT;
increment:
  acc += 1;
  ++steps;
  NEXT;
twice:
  acc *= 2;
  ++steps;
  NEXT;
negate:
  acc = 0 - acc;
  ++steps;
  NEXT;
flip:
  acc ^= 0xA5A5A5A5u;
  ++steps;
  NEXT;
end:
#undef NEXT
  out[0] = acc;
  out[1] = steps;
}

// -- A switch with sparse cases and ranges ------------------------------------------

static uint32_t classify(uint32_t c) {
  switch (c) {
    case 0: return 100;
    case 1: case 2: case 3: return 200 + c;
    case 7: return 7;
    case 8: return c * 3;
    case 9: return c ^ 0x55;
    case 10: case 11: return 1000 - c;
    case 12: return 12 << 4;
    case 13: return 0xFFFFFFF0u;
    case 15: return 31;
    case 100: return 0xABCD;
    case 1000: return 0x1234;
    default: return c + 0x80000000u;
  }
}

void t_classify(const uint32_t* a, const uint32_t* b, uint32_t* out) {
  for (uint32_t i = 0; i < b[0]; ++i) out[i] = classify(a[i]);
}

// -- Tables of function pointers ---------------------------------------------------

typedef uint32_t (*BinaryOp)(uint32_t, uint32_t);

static NOINLINE uint32_t op_add(uint32_t x, uint32_t y) { return x + y; }
static NOINLINE uint32_t op_sub(uint32_t x, uint32_t y) { return x - y; }
static NOINLINE uint32_t op_xor(uint32_t x, uint32_t y) { return x ^ y; }
static NOINLINE uint32_t op_mul(uint32_t x, uint32_t y) { return x * (y | 1); }
static NOINLINE uint32_t op_rotl(uint32_t x, uint32_t y) {
  return (x << (y & 31)) | (x >> ((32 - y) & 31));
}
static NOINLINE uint32_t op_max(uint32_t x, uint32_t y) { return x > y ? x : y; }
static NOINLINE uint32_t op_shr_signed(uint32_t x, uint32_t y) {
  return (uint32_t)((int32_t)x >> (y & 31));
}
static NOINLINE uint32_t op_mix(uint32_t x, uint32_t y) { return op_rotl(x ^ y, 7) + 0x9E3779B9u; }

static BinaryOp const kOps[8] = {op_add,  op_sub, op_xor,        op_mul,
                                 op_rotl, op_max, op_shr_signed, op_mix};

// a: the operations (low three bits choose one, the rest is the operand);
// b[0]: their number, b[1]: the start value.
void t_op_table(const uint32_t* a, const uint32_t* b, uint32_t* out) {
  uint32_t acc = b[1];
  for (uint32_t i = 0; i < b[0]; ++i) {
    acc = kOps[a[i] & 7](acc, a[i] >> 3);
    out[i] = acc;
  }
}

// -- Function pointers as arguments: a recursive quicksort -------------------------

typedef int (*Less)(int32_t, int32_t);

static NOINLINE int less_signed(int32_t x, int32_t y) { return x < y; }
static NOINLINE int less_unsigned(int32_t x, int32_t y) { return (uint32_t)x < (uint32_t)y; }
static NOINLINE int greater_by_low_byte(int32_t x, int32_t y) {
  return (x & 0xFF) > (y & 0xFF) || ((x & 0xFF) == (y & 0xFF) && x < y);
}

static void quicksort(int32_t* v, int32_t lo, int32_t hi, Less less) {
  while (lo < hi) {
    const int32_t pivot = v[lo + (hi - lo) / 2];
    int32_t i = lo, j = hi;
    while (i <= j) {
      while (less(v[i], pivot)) ++i;
      while (less(pivot, v[j])) --j;
      if (i <= j) {
        const int32_t t = v[i];
        v[i] = v[j];
        v[j] = t;
        ++i;
        --j;
      }
    }
    // Recurse into the smaller part, loop on the larger one.
    if (j - lo < hi - i) {
      quicksort(v, lo, j, less);
      lo = i;
    } else {
      quicksort(v, i, hi, less);
      hi = j;
    }
  }
}

// a: the values, b[0]: their number; out: sorted three ways, one after another.
void t_sort_with_comparators(const int32_t* a, const uint32_t* b, int32_t* out) {
  static Less const kOrders[3] = {less_signed, less_unsigned, greater_by_low_byte};
  const uint32_t n = b[0];
  for (uint32_t k = 0; k < 3; ++k) {
    int32_t* v = out + k * n;
    for (uint32_t i = 0; i < n; ++i) v[i] = a[i];
    quicksort(v, 0, (int32_t)n - 1, kOrders[k]);
  }
}

// -- Recursion ---------------------------------------------------------------------

static NOINLINE uint32_t fib(uint32_t n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

static NOINLINE uint32_t ackermann(uint32_t m, uint32_t n) {
  if (m == 0) return n + 1;
  if (n == 0) return ackermann(m - 1, 1);
  return ackermann(m - 1, ackermann(m, n - 1));
}

// Hofstadter's female and male sequences: mutual recursion.
static uint32_t hofstadter_m(uint32_t n);
static NOINLINE uint32_t hofstadter_f(uint32_t n) {
  return n == 0 ? 1 : n - hofstadter_m(hofstadter_f(n - 1));
}
static NOINLINE uint32_t hofstadter_m(uint32_t n) {
  return n == 0 ? 0 : n - hofstadter_f(hofstadter_m(n - 1));
}

void t_recursion(const uint32_t* a, const uint32_t* b, uint32_t* out) {
  (void)b;
  out[0] = fib(a[0]);
  out[1] = ackermann(2, a[1]);
  out[2] = ackermann(3, a[2]);
  for (uint32_t i = 0; i < a[3]; ++i) {
    out[3 + 2 * i] = hofstadter_f(i);
    out[4 + 2 * i] = hofstadter_m(i);
  }
}

// Backtracking: the solutions of the n-queens problem, and every
// permutation of a small array (swapped in place at each level).
static NOINLINE uint32_t queens(uint32_t n, uint32_t row, uint32_t columns, uint32_t rising,
                                uint32_t falling) {
  if (row == n) return 1;
  uint32_t count = 0;
  for (uint32_t c = 0; c < n; ++c) {
    const uint32_t column = 1u << c, up = 1u << (row + c), down = 1u << (row - c + n);
    if ((columns & column) || (rising & up) || (falling & down)) continue;
    count += queens(n, row + 1, columns | column, rising | up, falling | down);
  }
  return count;
}

static NOINLINE void permute(uint8_t* v, uint32_t k, uint32_t n, uint32_t* count,
                             uint32_t* hash) {
  if (k == n) {
    ++*count;
    uint32_t h = 0;
    for (uint32_t i = 0; i < n; ++i) h = h * 7 + v[i];
    *hash ^= h + *count;
    return;
  }
  for (uint32_t i = k; i < n; ++i) {
    uint8_t t = v[k];
    v[k] = v[i];
    v[i] = t;
    permute(v, k + 1, n, count, hash);
    t = v[k];
    v[k] = v[i];
    v[i] = t;
  }
}

void t_backtracking(const uint32_t* a, const uint32_t* b, uint32_t* out) {
  (void)b;
  out[0] = queens(a[0], 0, 0, 0, 0);
  uint8_t v[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  permute(v, 0, a[1], &out[1], &out[2]);
}

// A binary tree in arrays: node i has the children left[i] and right[i]
// (0 for none) and a value. Depth and weighted sums by recursion.
typedef struct {
  uint32_t value, left, right, unused;
} Node;

static NOINLINE uint32_t tree_depth(const Node* nodes, uint32_t i) {
  if (i == 0) return 0;
  const uint32_t l = tree_depth(nodes, nodes[i].left);
  const uint32_t r = tree_depth(nodes, nodes[i].right);
  return 1 + (l > r ? l : r);
}

static NOINLINE uint32_t tree_weighted_sum(const Node* nodes, uint32_t i, uint32_t depth) {
  if (i == 0) return 0;
  return nodes[i].value * depth + tree_weighted_sum(nodes, nodes[i].left, depth + 1) +
         tree_weighted_sum(nodes, nodes[i].right, depth + 1);
}

// a: the nodes (four words each, node 0 unused), b[0]: the root.
void t_tree(const Node* a, const uint32_t* b, uint32_t* out) {
  out[0] = tree_depth(a, b[0]);
  out[1] = tree_weighted_sum(a, b[0], 1);
}

// A recursive function with a large frame: the local array keeps the frame
// above a kilobyte, and every level reads what the deeper ones left.
static NOINLINE uint32_t deep_frames(uint32_t level, uint32_t seed) {
  uint32_t local[300];
  for (uint32_t i = 0; i < 300; ++i) local[i] = seed * (i + 1) + level;
  uint32_t below = level == 0 ? 0 : deep_frames(level - 1, local[seed % 300]);
  uint32_t sum = below;
  for (uint32_t i = 0; i < 300; i += 7) sum ^= local[i] + (sum << 1);
  return sum;
}

void t_large_frames(const uint32_t* a, const uint32_t* b, uint32_t* out) {
  (void)b;
  out[0] = deep_frames(a[0], a[1]);
}

// -- Arguments beyond the registers, variable arguments, returned structures ---

typedef uint32_t (*ManyArgs)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                             uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, double, double,
                             double, double, double, double, double, double, double, double);

// Eleven integer and ten floating-point arguments: the last three of each
// kind go on the stack.
static NOINLINE uint32_t many_args(uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3,
                                   uint32_t i4, uint32_t i5, uint32_t i6, uint32_t i7,
                                   uint32_t i8, uint32_t i9, uint32_t i10, double d0, double d1,
                                   double d2, double d3, double d4, double d5, double d6,
                                   double d7, double d8, double d9) {
  const uint32_t ints = i0 + 2 * i1 + 3 * i2 + 5 * i3 + 7 * i4 + 11 * i5 + 13 * i6 + 17 * i7 +
                        19 * i8 + 23 * i9 + 29 * i10;
  const double doubles = d0 - d1 + d2 * 2.0 - d3 + d4 * 0.5 - d5 + d6 * 4.0 - d7 + d8 - d9 * 8.0;
  return ints ^ (uint32_t)(int32_t)doubles;
}

// Integers and doubles mixed: the doubles come from the floating-point
// register save area, then from the stack.
static NOINLINE int32_t sum_varargs(int32_t count, ...) {
  va_list args;
  va_start(args, count);
  int32_t sum = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (i % 3 == 2) {
      sum += (int32_t)(va_arg(args, double) * 10.0);
    } else {
      sum = sum * 3 + va_arg(args, int32_t);
    }
  }
  va_end(args);
  return sum;
}

typedef struct {
  uint32_t min, max, sum;
  uint64_t product;
} Stats;

static NOINLINE Stats stats_of(const uint32_t* v, uint32_t n) {
  Stats s = {0xFFFFFFFFu, 0, 0, 1};
  for (uint32_t i = 0; i < n; ++i) {
    if (v[i] < s.min) s.min = v[i];
    if (v[i] > s.max) s.max = v[i];
    s.sum += v[i];
    s.product *= v[i] | 1;
  }
  return s;
}

// A structure passed by value is passed by reference to a copy.
static NOINLINE uint32_t spread(Stats s) { return s.max - s.min + (uint32_t)(s.product >> 40); }

static volatile ManyArgs many_args_pointer = many_args;

void t_arguments(const uint32_t* a, const double* b, uint32_t* out) {
  out[0] = many_args_pointer(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10],
                             b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9]);
  out[1] = (uint32_t)sum_varargs(8, (int32_t)a[0], (int32_t)a[1], b[0], (int32_t)a[2],
                                 (int32_t)a[3], b[1], (int32_t)a[4], (int32_t)a[5]);
  const Stats s = stats_of(a, 11);
  out[2] = s.min;
  out[3] = s.max;
  out[4] = s.sum;
  out[5] = (uint32_t)(s.product >> 32);
  out[6] = (uint32_t)s.product;
  out[7] = spread(s);
}

static NOINLINE double mix_varargs(int32_t count, ...) {
  va_list args;
  va_start(args, count);
  double sum = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    if (i & 1) {
      sum += va_arg(args, double);
    } else {
      sum = sum * 2.0 + va_arg(args, int32_t);
    }
  }
  va_end(args);
  return sum;
}

// More doubles than the eight floating-point argument registers.
void t_varargs_doubles(const double* a, const int32_t* b, double* out) {
  out[0] = mix_varargs(24, b[0], a[0], b[1], a[1], b[2], a[2], b[3], a[3], b[4], a[4], b[5],
                       a[5], b[6], a[6], b[7], a[7], b[8], a[8], b[9], a[9], b[10], a[10], b[11],
                       a[11]);
  out[1] = mix_varargs(3, b[0], a[11], b[11]);
}
