#!/usr/bin/env bash
# A private Firebird server for the tests: a plain process (no system service) on a free loopback port,
# with its own configuration, lock and database folders and its own security database, whose SYSDBA
# password is made for the run.
#
#   firebird-test-server.sh start <folder>   makes <folder>, starts the server, writes <folder>/server.env
#   firebird-test-server.sh stop <folder>    stops the server started there and removes <folder>
#
# server.env holds the lines TALVEX_FB_HOST, TALVEX_FB_PORT, TALVEX_FB_USER, TALVEX_FB_PASSWORD and
# TALVEX_FB_DATA (the folder for the tests' databases); the tests read it. Without the server programs
# nothing is started and server.env says TALVEX_FB_MISSING=1, so the tests report themselves skipped.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
if [[ -z "$cmd" || -z "$dir" ]]; then
  echo "usage: $0 start|stop <folder>" >&2
  exit 2
fi

fbroot=/usr/lib/x86_64-linux-gnu/firebird/3.0
server=/usr/sbin/firebird
isql=$(command -v isql-fb || true)

stop_server() {
  if [[ -f "$dir/server.pid" ]]; then
    local pid
    pid=$(cat "$dir/server.pid")
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/server.pid"
  fi
}

case "$cmd" in
start)
  # A server left behind by an interrupted run goes first.
  stop_server
  rm -rf "$dir"
  mkdir -p "$dir"
  if [[ ! -x "$server" || -z "$isql" || ! -d "$fbroot/plugins" ]]; then
    echo "TALVEX_FB_MISSING=1" >"$dir/server.env"
    echo "firebird-test-server: Firebird 3 is not installed (scripts/setup.sh installs it); server tests skip"
    exit 0
  fi
  mkdir -p "$dir/root" "$dir/lock" "$dir/tmp" "$dir/data"
  for f in plugins intl UDF lib firebird.msg; do
    [[ -e "$fbroot/$f" ]] && ln -s "$fbroot/$f" "$dir/root/$f"
  done
  cp "$fbroot/plugins.conf" "$dir/root/"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)
  cat >"$dir/root/firebird.conf" <<EOF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $dir/security3.fdb
ServerMode = Super
AuthServer = Srp
AuthClient = Srp
UserManager = Srp
WireCrypt = Enabled
IpcName = talvex_fb_$port
EOF
  echo "security.db = $dir/security3.fdb" >"$dir/root/databases.conf"
  export FIREBIRD="$dir/root" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp"
  # The security database, made in embedded mode before the server runs.
  printf "create database '%s/security3.fdb';\ncreate user SYSDBA password '%s';\ncommit;\nexit;\n" "$dir" "$password" |
    "$isql" -q -user SYSDBA >"$dir/isql.log" 2>&1
  setsid "$server" >"$dir/server.log" 2>&1 </dev/null &
  echo $! >"$dir/server.pid"
  for _ in $(seq 100); do
    if python3 -c "import socket,sys; s=socket.socket(); s.settimeout(0.2); sys.exit(s.connect_ex(('127.0.0.1', $port)))"; then
      umask 077
      cat >"$dir/server.env" <<EOF
TALVEX_FB_HOST=127.0.0.1
TALVEX_FB_PORT=$port
TALVEX_FB_USER=SYSDBA
TALVEX_FB_PASSWORD=$password
TALVEX_FB_DATA=$dir/data
EOF
      echo "firebird-test-server: listening on 127.0.0.1:$port (pid $(cat "$dir/server.pid"))"
      exit 0
    fi
    sleep 0.1
  done
  echo "firebird-test-server: the server did not start" >&2
  cat "$dir/server.log" "$dir/isql.log" >&2 || true
  stop_server
  exit 1
  ;;
stop)
  stop_server
  rm -rf "$dir"
  echo "firebird-test-server: stopped"
  ;;
*)
  echo "usage: $0 start|stop <folder>" >&2
  exit 2
  ;;
esac
