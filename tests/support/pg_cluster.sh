# A throwaway PostgreSQL cluster for the score server's tests, sourced by
# them: made in a temporary folder, listening on a free loopback port and
# on a socket in that folder, never the system's own cluster. The server
# refuses to run as root, so under root the cluster belongs to "nobody".
#
#   pg_find            sets PG_BIN (initdb, pg_ctl, postgres); 1 when none is installed
#   pg_start           makes and starts the cluster (fsync off unless PG_FSYNC=on); sets PG_DIR, PG_PORT and
#                      PG_URI (postgresql://scored@127.0.0.1:PORT/scores), and
#                      exports PGPASSFILE, which holds the password the URI leaves out
#   pg_stop [MODE]     stops it (pg_ctl's mode, fast by default), folder kept
#   pg_again           starts the stopped cluster again, on the same port
#   pg_remove          stops it at once and removes its folder (for an EXIT trap)
#   pg_sql SQL         runs SQL in the database over the socket; rows as "a|b" lines
PG_DIR= PG_PORT= PG_URI= PG_BIN=
PG_AS=()

pg_find() {
  local dir
  for dir in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r) "$(dirname "$(command -v initdb 2>/dev/null || echo /nonexistent/x)")"; do
    if [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ] && [ -x "$dir/postgres" ] && [ -x "$dir/psql" -o -x /usr/bin/psql ]; then
      PG_BIN=$dir
      return 0
    fi
  done
  return 1
}

# Runs a server program as the cluster's owner, from its folder.
pg_as() { (cd "$PG_DIR" && "${PG_AS[@]}" "$@"); }

pg_free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

pg_start() {
  [ -n "$PG_BIN" ] || pg_find || return 1
  PG_DIR=$(mktemp -d)
  if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$PG_DIR"
    if command -v runuser >/dev/null; then PG_AS=(runuser -u nobody --); else PG_AS=(setpriv --reuid=nobody --regid=nogroup --clear-groups); fi
  fi
  echo "scored-test-$$-$RANDOM" >"$PG_DIR/password"
  chmod 644 "$PG_DIR/password"
  # Local socket: trusted (the test's own tools); TCP: the password, as a
  # real deployment would ask it.
  pg_as "$PG_BIN/initdb" -D "$PG_DIR/data" -U scored --pwfile="$PG_DIR/password" --auth-local=trust \
    --auth-host=scram-sha-256 -E UTF8 --locale=C --no-sync >"$PG_DIR/initdb.log" 2>&1 || {
    echo "pg_start: initdb failed: $(tail -3 "$PG_DIR/initdb.log")" >&2
    return 1
  }
  local attempt
  for attempt in 1 2 3; do
    PG_PORT=$(pg_free_port)
    cat >>"$PG_DIR/data/postgresql.conf" <<EOF
port = $PG_PORT
listen_addresses = '127.0.0.1'
unix_socket_directories = '$PG_DIR'
fsync = ${PG_FSYNC:-off}
full_page_writes = ${PG_FSYNC:-off}
EOF
    pg_again && break
    PG_PORT=
  done
  [ -n "$PG_PORT" ] || { echo "pg_start: the cluster does not start: $(tail -3 "$PG_DIR/log")" >&2; return 1; }
  export PGPASSFILE="$PG_DIR/pgpass"
  echo "127.0.0.1:$PG_PORT:*:scored:$(cat "$PG_DIR/password")" >"$PGPASSFILE"
  chmod 600 "$PGPASSFILE"
  PG_URI="postgresql://scored@127.0.0.1:$PG_PORT/scores"
  pg_sql_in postgres "CREATE DATABASE scores" >/dev/null
}

pg_again() { pg_as "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/log" -w -t 30 start >/dev/null 2>&1; }

pg_stop() { pg_as "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m "${1:-fast}" -w -t 30 stop >/dev/null 2>&1; }

pg_remove() {
  [ -n "$PG_DIR" ] || return 0
  [ -f "$PG_DIR/data/postmaster.pid" ] && pg_stop immediate
  rm -rf "$PG_DIR"
  PG_DIR=
}

pg_sql_in() {
  local psql="$PG_BIN/psql"
  [ -x "$psql" ] || psql=/usr/bin/psql
  "$psql" -X -q -t -A -v ON_ERROR_STOP=1 -h "$PG_DIR" -p "$PG_PORT" -U scored -d "$1" -c "$2"
}

pg_sql() { pg_sql_in scores "$1"; }
