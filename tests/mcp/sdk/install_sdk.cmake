# Installs the official MCP TypeScript SDK into SDK_DIR, at the versions
# package-lock.json holds, once per lock. When the SDK is not there, the
# client tests skip with the reason written to install-failed.txt: npm is not
# installed (this test then skips too), or npm could not install it (this
# test then fails with npm's reason, so a machine that cannot fetch the
# client does not pass the check that a real agent talks to the program).
set(marker ${SDK_DIR}/node_modules/@modelcontextprotocol/sdk/package.json)
set(stamp ${SDK_DIR}/installed-lock.sha256)
set(reason_file ${SDK_DIR}/install-failed.txt)
file(MAKE_DIRECTORY ${SDK_DIR})
file(SHA256 ${SOURCE_DIR}/package-lock.json lock_hash)
if(EXISTS ${marker} AND EXISTS ${stamp})
  file(READ ${stamp} installed_hash)
  if(installed_hash STREQUAL lock_hash)
    file(REMOVE ${reason_file})
    return()
  endif()
endif()
file(REMOVE ${stamp})

find_program(NPM npm)
if(NOT NPM)
  file(WRITE ${reason_file} "npm is not installed")
  message("SKIP: npm is not installed: the MCP SDK client tests skip")
  return()
endif()

configure_file(${SOURCE_DIR}/package.json ${SDK_DIR}/package.json COPYONLY)
configure_file(${SOURCE_DIR}/package-lock.json ${SDK_DIR}/package-lock.json COPYONLY)
file(READ ${SOURCE_DIR}/package.json manifest)
string(JSON sdk_version GET "${manifest}" dependencies @modelcontextprotocol/sdk)
set(sdk @modelcontextprotocol/sdk@${sdk_version})
execute_process(COMMAND ${NPM} config get registry
  OUTPUT_VARIABLE registry ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE TIMEOUT 30)
# Short waits: npm's own are five minutes a request with two retries.
set(fetch --fetch-timeout=15000 --fetch-retries=1 --fetch-retry-mintimeout=1000 --fetch-retry-maxtimeout=5000)
# One request first: a registry that does not answer fails it within a
# minute, where npm ci would wait that long for every package, a few at a
# time. npm's time-out does not cover a TLS handshake that never ends, so the
# request has a time limit of its own.
set(step "the registry gave no answer about ${sdk}")
set(limit 45)
execute_process(COMMAND ${NPM} view ${sdk} version --loglevel=error ${fetch}
  WORKING_DIRECTORY ${SDK_DIR} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${limit})
if(result EQUAL 0)
  set(step "npm ci did not finish")
  set(limit 150)
  execute_process(COMMAND ${NPM} ci --prefix ${SDK_DIR} --no-audit --no-fund --loglevel=error ${fetch}
    WORKING_DIRECTORY ${SDK_DIR} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${limit})
endif()
if(result EQUAL 0 AND EXISTS ${marker})
  file(WRITE ${stamp} ${lock_hash})
  file(REMOVE ${reason_file})
  return()
endif()

# npm's own words, on one line, less its prefixes, the stack and fields of
# the error object, repeats and the pointer to its log file: the reason is
# repeated by every client test that skips.
set(rest "${err}\n${out}")
if(result MATCHES "timeout")
  set(rest "${step} within ${limit} s\n${rest}")
endif()
set(why "")
while(NOT rest STREQUAL "")
  string(FIND "${rest}" "\n" newline)
  if(newline EQUAL -1)
    set(line "${rest}")
    set(rest "")
  else()
    string(SUBSTRING "${rest}" 0 ${newline} line)
    math(EXPR newline "${newline} + 1")
    string(SUBSTRING "${rest}" ${newline} -1 rest)
  endif()
  string(REGEX REPLACE "^npm (ERR!|error|warn|WARN) ?" "" line "${line}")
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^(at |syscall |errno |[{}]|[a-z][A-Za-z]*: ('.*'|[0-9]+|true|false),?$)|complete log|log files|^/.*[.]log$")
    continue()
  endif()
  string(FIND "${why}" "${line}" seen)
  if(NOT seen EQUAL -1)
    continue()
  endif()
  if(why STREQUAL "")
    set(why "${line}")
  else()
    string(APPEND why "; ${line}")
  endif()
endwhile()
if(why STREQUAL "")
  set(why "npm ended with \"${result}\"")
endif()
string(LENGTH "${why}" length)
if(length GREATER 600)
  string(SUBSTRING "${why}" 0 600 why)
  string(APPEND why " …")
endif()
set(reason "npm could not install ${sdk} from ${registry}: ${why}")
file(WRITE ${reason_file} "${reason}")
message(FATAL_ERROR "${reason}")
