#include <gflags/gflags.h>

// Read by the x64 backend when it probes the host's features.
DEFINE_bool(enable_haswell_instructions, true,
            "Uses the AVX2/FMA/etc instructions on Haswell processors, if available.");
