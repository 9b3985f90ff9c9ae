# One place for the language level, warnings and Qt strictness of every target.
add_library(korvane_options INTERFACE)
target_compile_features(korvane_options INTERFACE cxx_std_20)
target_compile_options(korvane_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(korvane_options INTERFACE
    QT_NO_CAST_TO_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_FOREACH)
target_include_directories(korvane_options INTERFACE ${PROJECT_SOURCE_DIR})

# AddressSanitizer and UndefinedBehaviorSanitizer over every target (scripts/test-sanitizers.sh).
option(KORVANE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(KORVANE_SANITIZE)
    target_compile_options(korvane_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(korvane_options INTERFACE -fsanitize=address,undefined)
endif()

# Libraries loaded on first use (the database client, the mail libraries) need dlopen; recent C
# libraries carry it themselves, and linking the empty libdl then only adds a file to every start.
include(CheckSymbolExists)
check_symbol_exists(dlopen dlfcn.h KORVANE_DLOPEN_IN_LIBC)
if(KORVANE_DLOPEN_IN_LIBC)
    set(KORVANE_DL_LIBS "")
else()
    set(KORVANE_DL_LIBS ${CMAKE_DL_LIBS})
endif()
