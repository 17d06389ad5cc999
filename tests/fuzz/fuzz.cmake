# libFuzzer targets (KM2_FUZZ, clang only): the level-file reader and its seed corpus writer.
add_executable(km2_fuzz_levelfile ${CMAKE_CURRENT_LIST_DIR}/LevelFileFuzzer.cpp)
target_link_libraries(km2_fuzz_levelfile PRIVATE km2_game)
target_link_options(km2_fuzz_levelfile PRIVATE -fsanitize=fuzzer)

add_executable(km2_fuzz_levelfile_corpus ${CMAKE_CURRENT_LIST_DIR}/WriteCorpus.cpp
                                         ${CMAKE_CURRENT_LIST_DIR}/../support/LevelSamples.cpp)
target_include_directories(km2_fuzz_levelfile_corpus PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(km2_fuzz_levelfile_corpus PRIVATE km2_lvl)
