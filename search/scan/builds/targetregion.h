// Marks the part of a build's file that is compiled for one processor family.
#pragma once

// Every function defined between QUORVELLA_TARGET_REGION("...") and
// QUORVELLA_END_TARGET_REGION gets that target, templates instantiated there
// included; what headers define before the region keeps the default target
// and is inlined into the region's functions all the same.
#define QUORVELLA_PRAGMA_TEXT(...) #__VA_ARGS__
#if defined(__clang__)
#define QUORVELLA_TARGET_REGION(level)                                                                                 \
    _Pragma(QUORVELLA_PRAGMA_TEXT(clang attribute push(__attribute__((target(level))), apply_to = function)))
#define QUORVELLA_END_TARGET_REGION _Pragma("clang attribute pop")
#else
#define QUORVELLA_TARGET_REGION(level) _Pragma("GCC push_options") _Pragma(QUORVELLA_PRAGMA_TEXT(GCC target(level)))
#define QUORVELLA_END_TARGET_REGION _Pragma("GCC pop_options")
#endif
