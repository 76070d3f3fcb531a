# JUCE comes from Debian's juce-modules-source package. Its version file
# refuses a bare "7", so no version is asked for here.
find_package (JUCE CONFIG REQUIRED)

# The note stream must be bit-exact: never let the compiler fuse a multiply
# and an add into one FMA, whatever the target CPU.
add_compile_options (-ffp-contract=off)

# GCC 12 misreads the framework's listener iterators as dangling pointers.
if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options (-Wno-dangling-pointer)
endif()
