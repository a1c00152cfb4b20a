# The lowest macOS the bundle loads on: 11.0. The Darwin headers and the
# libSystem stub of the cross build are macOS 11's, so an older minimum could
# not be checked at build time (a function missing from an older system
# would link and fail only at load); the C++ runtime also needs
# aligned_alloc, which macOS has from 10.15 on.
set(TAVELMORINE_MACOS_MINIMUM 11.0)
