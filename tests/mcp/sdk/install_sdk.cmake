# Installs the official MCP TypeScript SDK into SDK_DIR once. Without npm or
# without network it only says so: the client tests then skip.
set(marker ${SDK_DIR}/node_modules/@modelcontextprotocol/sdk/package.json)
if(EXISTS ${marker})
  return()
endif()
find_program(NPM npm)
if(NOT NPM)
  message(WARNING "npm is not installed: the MCP SDK client tests will skip")
  return()
endif()
file(MAKE_DIRECTORY ${SDK_DIR})
configure_file(${SOURCE_DIR}/package.json ${SDK_DIR}/package.json COPYONLY)
execute_process(COMMAND ${NPM} install --prefix ${SDK_DIR} --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY ${SDK_DIR} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
if(NOT result EQUAL 0)
  message(WARNING "npm could not install @modelcontextprotocol/sdk (no network?): the MCP SDK client tests will skip\n${err}")
endif()
