# The fuzz targets start from seeds: every test data file and the target's kept inputs must reach its
# corpus, and the kept inputs stay small (a corpus in the repository is for edge cases, not bulk data).
# Run as: cmake -DSOURCE=<repository> -DWORK=<folder> -P CheckFuzzSeeds.cmake
set(kMaxKeptBytes 4096)
file(REMOVE_RECURSE "${WORK}")

file(STRINGS "${SOURCE}/fuzz/CMakeLists.txt" declarations REGEX "^kelvane_fuzzer\\(")
set(targets)
foreach(line ${declarations})
  string(REGEX MATCH "^kelvane_fuzzer\\(([a-z_]+)" match "${line}")
  list(APPEND targets "${CMAKE_MATCH_1}")
endforeach()
if(NOT targets)
  message(FATAL_ERROR "no fuzz target found in fuzz/CMakeLists.txt")
endif()

file(GLOB_RECURSE data_files "${SOURCE}/tests/data/*")
foreach(target ${targets})
  file(GLOB kept_files "${SOURCE}/fuzz/corpus/${target}/*")
  if(NOT kept_files)
    message(FATAL_ERROR "${target} keeps no inputs in fuzz/corpus/${target}")
  endif()
  foreach(kept ${kept_files})
    file(SIZE "${kept}" size)
    if(size GREATER kMaxKeptBytes)
      message(FATAL_ERROR "${kept} has ${size} bytes; kept inputs stay under ${kMaxKeptBytes}")
    endif()
  endforeach()

  execute_process(COMMAND bash "${SOURCE}/scripts/fuzz-seed" "${target}" "${WORK}/${target}"
                  RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_QUIET)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "scripts/fuzz-seed ${target}: exit ${code}\n${err}")
  endif()
  foreach(seed ${data_files} ${kept_files})
    get_filename_component(name "${seed}" NAME)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${seed}" "${WORK}/${target}/${name}"
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
      message(FATAL_ERROR "${target}'s corpus lacks ${seed}")
    endif()
  endforeach()
endforeach()
