#pragma once
// Kept for the inspection sources; the crash text lives in the public header now.
#include "panic_message.hpp"
