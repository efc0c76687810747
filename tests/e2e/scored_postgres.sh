#!/usr/bin/env bash
# The score server's store tests (tests/unit/server: every answer of
# the request table, the races of several servers on one database, the
# schema version) against a real PostgreSQL: a throwaway cluster started
# here and removed at the end, also on failure.
# Usage: bash scored_postgres.sh BUILD_DIR SOURCE_DIR
set -u
BUILD_DIR=${1:?build folder}
SOURCE_DIR=${2:?source folder}
TESTS="$BUILD_DIR/tests/test_server"
[ -x "$TESTS" ] || { echo "skip: $TESTS is not built"; exit 0; }
# shellcheck source=../support/pg_cluster.sh
source "$SOURCE_DIR/tests/support/pg_cluster.sh"
pg_find || { echo "skip: PostgreSQL's server programs are not installed"; exit 0; }
trap pg_remove EXIT
pg_start || exit 1

YS_TEST_PG_URI=$PG_URI "$TESTS" --gtest_filter='*/Postgres' --gtest_brief=1 >"$PG_DIR/tests.log" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
  cat "$PG_DIR/tests.log"
  exit 1
fi
passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\./\1/p' "$PG_DIR/tests.log")
# Every case the SQLite store runs, PostgreSQL runs too.
expected=$("$TESTS" --gtest_list_tests --gtest_filter='*/Sqlite' | grep -c '^  ')
[ "${passed:-0}" -eq "$expected" ] || { echo "FAIL: ${passed:-0} PostgreSQL cases ran, $expected expected"; cat "$PG_DIR/tests.log"; exit 1; }
echo "scored_postgres: $passed store cases passed on PostgreSQL"
