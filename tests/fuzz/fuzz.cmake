# Fuzz targets of every reader of outside input: level packs, images and movie files, MP3 data,
# timeline definitions, the save file and the cloud store, the desktop game service's achievements
# file and the command line. With KM2_FUZZ (clang) each is a libFuzzer executable
# km2_fuzz_<target>; in a test build each is also a smoke runner km2_fuzzsmoke_<target> that ctest
# runs over its seeds (cut from the level set, or made for the target). km2_fuzz_corpus writes
# those seeds as a corpus (scripts/fuzz).
set(KM2_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(KM2_FUZZ_TARGETS levelfile content mp3 timeline save achievements commandline)
set(KM2_FUZZ_SOURCE_levelfile LevelFileFuzzer.cpp)
set(KM2_FUZZ_SOURCE_content ContentFuzzer.cpp)
set(KM2_FUZZ_SOURCE_mp3 Mp3Fuzzer.cpp)
set(KM2_FUZZ_SOURCE_timeline TimelineFuzzer.cpp)
set(KM2_FUZZ_SOURCE_save SaveFuzzer.cpp)
set(KM2_FUZZ_SOURCE_achievements AchievementsFuzzer.cpp)
set(KM2_FUZZ_SOURCE_commandline CommandLineFuzzer.cpp)
# Libraries a target needs beyond the game's.
set(KM2_FUZZ_LIBS_commandline km2_app)

add_library(km2_fuzzsupport STATIC ${KM2_FUZZ_DIR}/FuzzWorld.cpp ${KM2_FUZZ_DIR}/SeedCorpus.cpp)
target_include_directories(km2_fuzzsupport PUBLIC ${KM2_FUZZ_DIR})
target_link_libraries(km2_fuzzsupport PUBLIC km2_game km2_lvl)

add_executable(km2_fuzz_corpus ${KM2_FUZZ_DIR}/CorpusMain.cpp)
target_link_libraries(km2_fuzz_corpus PRIVATE km2_fuzzsupport)
add_dependencies(km2_fuzz_corpus km2_levelset)

foreach(target ${KM2_FUZZ_TARGETS})
  set(source ${KM2_FUZZ_DIR}/${KM2_FUZZ_SOURCE_${target}})
  if(KM2_FUZZ)
    add_executable(km2_fuzz_${target} ${source})
    target_link_libraries(km2_fuzz_${target} PRIVATE km2_fuzzsupport ${KM2_FUZZ_LIBS_${target}})
    target_link_options(km2_fuzz_${target} PRIVATE -fsanitize=fuzzer)
  endif()
  if(KM2_TESTS)
    add_executable(km2_fuzzsmoke_${target} ${source} ${KM2_FUZZ_DIR}/SmokeMain.cpp)
    target_compile_definitions(km2_fuzzsmoke_${target} PRIVATE KM2_FUZZ_TARGET="${target}")
    target_link_libraries(km2_fuzzsmoke_${target} PRIVATE km2_fuzzsupport ${KM2_FUZZ_LIBS_${target}})
    add_dependencies(km2_fuzzsmoke_${target} km2_levelset)
    add_test(NAME FuzzSmoke.${target} COMMAND km2_fuzzsmoke_${target} ${KM2_LEVELSET_DIR}/Data)
  endif()
endforeach()

if(KM2_TESTS)
  # The seed cutter's test, in the game's test binary: it cuts the build's level set, and runs the
  # corpus tool and a smoke runner over a pack they must refuse. Linked for its code only, so the
  # binary's other sources keep their include paths.
  target_sources(km2_tests_game PRIVATE ${KM2_FUZZ_DIR}/SeedCorpusTest.cpp)
  target_link_libraries(km2_tests_game PRIVATE $<LINK_ONLY:km2_fuzzsupport>)
  set_property(SOURCE ${KM2_FUZZ_DIR}/SeedCorpusTest.cpp TARGET_DIRECTORY km2_tests_game APPEND PROPERTY
    COMPILE_DEFINITIONS KM2_FUZZ_CORPUS="$<TARGET_FILE:km2_fuzz_corpus>"
                        KM2_FUZZSMOKE_MP3="$<TARGET_FILE:km2_fuzzsmoke_mp3>")
  add_dependencies(km2_tests_game km2_fuzz_corpus km2_fuzzsmoke_mp3)
endif()
