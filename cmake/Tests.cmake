# Unit tests (GoogleTest), the validation host and the end-to-end runs.
# Every test program links the shared library; nothing is compiled twice.
find_package (GTest REQUIRED)
include (GoogleTest)

add_subdirectory (tests)
