// The kernel's hardware capability bits, read once.
#include "platform/cpu_neon.h"

#include <asm/hwcap.h>
#include <sys/auxv.h>

bool cpu_has_neon() {
    static const bool neon = (getauxval(AT_HWCAP) & HWCAP_ASIMD) != 0;
    return neon;
}
