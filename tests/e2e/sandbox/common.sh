# Shared by the sandbox scripts (sourced).

# Fixed addresses inside the namespace. 192.0.2.0/24 is the documentation range: with it on an
# interface, address lookups that ask for AI_ADDRCONFIG find IPv4 configured.
SANDBOX_ADDRESS=192.0.2.1/24
SANDBOX_GATEWAY=192.0.2.254
SANDBOX_LINK=veth0

sandbox_fail() {
  echo "sandbox: $*" >&2
  [[ -n "${work:-}" ]] && echo "$*" > "$work/failed"
  exit 1
}

# wait_for SECONDS COMMAND... : polls until the command succeeds, at most SECONDS.
wait_for() {
  local limit=$1; shift
  local deadline=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    (( SECONDS < deadline )) || return 1
    sleep 0.05
  done
}

# Exports each KEY=VALUE line of a file.
load_env() {
  local line
  while IFS= read -r line; do
    [[ -n "$line" ]] && export "$line"
  done < "$1"
}
