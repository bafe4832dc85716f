# Self-test of kelvane-gen: every kind at a tiny size, checked the way an importer would read it.
# Run as: cmake -DGEN=<kelvane-gen> -DWORK=<folder> -P CheckGenerator.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run expect_code)
  execute_process(COMMAND "${GEN}" ${ARGN} WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_VARIABLE out)
  if(NOT code EQUAL expect_code)
    message(FATAL_ERROR "kelvane-gen ${ARGN}: exit ${code}, expected ${expect_code}\n${err}")
  endif()
endfunction()

function(expect_same a b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${a}" "${WORK}/${b}" RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "${a} and ${b} differ, though made with the same seed")
  endif()
endfunction()

function(expect_different a b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${a}" "${WORK}/${b}" RESULT_VARIABLE diff)
  if(diff EQUAL 0)
    message(FATAL_ERROR "${a} and ${b} are equal, though made with different seeds")
  endif()
endfunction()

# Order report: header, marker, row count, quoting, CR LF; the same seed gives the same bytes.
run(0 orders --rows 400 --seed 3 orders.csv)
run(0 orders --rows 400 --seed 3 orders-again.csv)
run(0 orders --rows 400 --seed 4 orders-other.csv)
run(0 check orders orders.csv 400)
run(1 check orders orders.csv 401)
expect_same(orders.csv orders-again.csv)
expect_different(orders.csv orders-other.csv)

# Item report from that order report (all its order numbers known) and from the seed alone.
run(0 items --rows 300 --orders-from orders.csv items.csv)
run(0 check items items.csv 300 orders.csv)
run(0 items --rows 300 --seed 3 items-seeded.csv)
run(0 check items items-seeded.csv 300 orders.csv)
run(0 items --rows 300 --seed 4 items-other.csv)
run(1 check items items-other.csv 300 orders.csv)

# Database: counts, one row per account and per order number, orders linked to customers.
run(0 db --customers 60 --orders 250 --seed 3 data.vorn)
run(0 check db data.vorn 60 250)
run(1 check db data.vorn 61 250)
run(0 db --customers 60 --orders 250 --seed 3 data.vorn)
run(0 check db data.vorn 60 250)

# QQ list from that database (most phones match it) and from the seed.
run(0 qq --lines 80 --from-db data.vorn qq.txt)
run(0 check qq qq.txt 80 data.vorn)
run(0 qq --lines 80 --seed 3 qq-seeded.txt)
run(0 check qq qq-seeded.txt 80)

# Usage errors and a missing input.
run(2 orders out.csv)
run(2 orders --rows many out.csv)
run(1 items --rows 5 --orders-from missing.csv out.csv)
