// The offline render dialog on a real X server, both files chosen: its picture against
// the stored one.
#include <gtest/gtest.h>
