# Registers the tests of a GoogleTest program with ctest, one entry per test suite.
#
# Starting a test program (Qt and the application library) costs more than most of its tests, so
# each ctest entry runs one suite's tests in one process: `ctest -R LoginTest` runs LoginTest.*.
# A value-parameterised or typed suite (Prefix/Suite, Suite/0) joins its plain suite's entry.
#
# The tests are listed when ctest runs, not when the program is built: ctest includes a file
# that asks the program for its tests (--gtest_list_tests) whenever the program is newer than the
# last list, and writes the entries from it. Every entry passes the number of tests it expects to
# run (--expect_tests=N, checked by the test main), so a filter that selects fewer tests than were
# listed fails instead of passing silently.
#
# Used as a script (cmake -P, from the file written below) it does the listing itself.

if(CMAKE_SCRIPT_MODE_FILE)
    cmake_minimum_required(VERSION 3.25)
    # Writes ${suites_file} from `${program} --gtest_list_tests`.
    execute_process(COMMAND "${program}" --gtest_list_tests
                    WORKING_DIRECTORY "${work_dir}"
                    TIMEOUT 60
                    OUTPUT_VARIABLE listing
                    ERROR_VARIABLE listing_errors
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Listing the tests of ${program} failed (${result}):\n"
                            "${listing}\n${listing_errors}")
    endif()

    # Semicolons and brackets in printed parameters must not split the lines.
    string(REPLACE ";" "<semicolon>" listing "${listing}")
    string(REPLACE "[" "<open>" listing "${listing}")
    string(REPLACE "]" "<close>" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")

    set(groups "")
    set(group "")
    set(suite "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^  ([^ #]+)")
            # A test of the current suite; disabled tests do not run, so they are not counted.
            set(test_name "${CMAKE_MATCH_1}")
            if(NOT group STREQUAL "" AND NOT test_name MATCHES "^DISABLED_")
                math(EXPR count_${group} "${count_${group}} + 1")
            endif()
        elseif(line MATCHES "^([^ #]+)\\.( *#.*)?$")
            set(suite "${CMAKE_MATCH_1}")
            set(comment "${CMAKE_MATCH_2}")
            # Typed suites are listed as Suite/0, Suite/1 ..; instantiated ones as Prefix/Suite.
            set(group "${suite}")
            if(comment MATCHES "TypeParam")
                string(REGEX REPLACE "/[^/]*$" "" group "${group}")
            endif()
            string(REGEX REPLACE "^.*/" "" group "${group}")
            if(group MATCHES "^DISABLED_")
                set(group "")
                continue()
            endif()
            if(NOT group IN_LIST groups)
                list(APPEND groups "${group}")
                set(count_${group} 0)
                set(filter_${group} "")
            endif()
            list(APPEND filter_${group} "${suite}.*")
        elseif(NOT line STREQUAL "")
            message(FATAL_ERROR "Unexpected line in the test list of ${program}: ${line}")
        endif()
    endforeach()

    set(content "# Written from `${program} --gtest_list_tests`.\n")
    foreach(group IN LISTS groups)
        if(count_${group} EQUAL 0)
            continue()
        endif()
        list(JOIN filter_${group} ":" filter)
        string(APPEND content
               "add_test([==[${group}]==] [==[${program}]==] [==[--gtest_filter=${filter}]==] "
               "--expect_tests=${count_${group}})\n"
               "set_tests_properties([==[${group}]==] PROPERTIES\n"
               "    WORKING_DIRECTORY [==[${work_dir}]==]\n"
               "    ENVIRONMENT QT_QPA_PLATFORM=offscreen\n"
               "    LABELS [==[${target}]==])\n")
    endforeach()
    file(WRITE "${suites_file}" "${content}")
    return()
endif()

set(POS_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

# Registers the suites of test program `target`, listed when ctest runs.
function(pos_add_test_suites target)
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
    set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
    set(program "$<TARGET_FILE:${target}>")
    file(GENERATE OUTPUT "${include_file}" CONTENT
"if(NOT EXISTS [==[${program}]==])
    add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
    return()
endif()
if(NOT EXISTS [==[${suites_file}]==] OR
   [==[${program}]==] IS_NEWER_THAN [==[${suites_file}]==] OR
   [==[${POS_TEST_SUITES_SCRIPT}]==] IS_NEWER_THAN [==[${suites_file}]==])
    execute_process(COMMAND [==[${CMAKE_COMMAND}]==]
                            -D [==[program=${program}]==]
                            -D [==[target=${target}]==]
                            -D [==[work_dir=${CMAKE_CURRENT_BINARY_DIR}]==]
                            -D [==[suites_file=${suites_file}]==]
                            -P [==[${POS_TEST_SUITES_SCRIPT}]==]
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        file(REMOVE [==[${suites_file}]==])
        message(FATAL_ERROR [==[Could not list the tests of ${target}]==])
    endif()
endif()
include([==[${suites_file}]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
