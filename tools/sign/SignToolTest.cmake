# Runs pelbo-sign end to end: cmake -DTOOL=<pelbo-sign> -DWORK=<scratch folder> -P this.
function(run expected)
    execute_process(COMMAND ${TOOL} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
    if(NOT rc EQUAL expected)
        message(FATAL_ERROR "pelbo-sign ${ARGN}: exit ${rc}, expected ${expected}\n${out}${err}")
    endif()
    set(out "${out}" PARENT_SCOPE)
endfunction()
function(value text name result)
    string(REGEX MATCH "${name}=([^\n]*)" found "${text}")
    set(${result} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
run(0 keygen ${WORK}/demo.key ${WORK}/demo.pub)
run(2 keygen ${WORK}/demo.key ${WORK}/other.pub)  # never overwrites a key
file(WRITE ${WORK}/package.exe "MZ stand-in package")
set(facts --id main-1002 --name main.exe --version 1.0.0.2.Zereru)

run(0 sign --key ${WORK}/demo.key ${facts} ${WORK}/package.exe)
value("${out}" signature signature)
value("${out}" sha256 sha256)
value("${out}" size size)
file(SHA256 ${WORK}/package.exe expected)
if(NOT sha256 STREQUAL expected OR NOT size EQUAL 19)
    message(FATAL_ERROR "printed facts ${sha256} ${size}, expected ${expected} 19")
endif()
run(0 verify --public-key ${WORK}/demo.pub ${facts} --signature ${signature} ${WORK}/package.exe)
run(1 verify --public-key ${WORK}/demo.pub --id main-1002 --name main.exe
    --version 1.0.0.3.Zereru --signature ${signature} ${WORK}/package.exe)

# The same facts given as digest and size sign the same (Ed25519 is deterministic).
run(0 sign --key ${WORK}/demo.key ${facts} --sha256 ${sha256} --size ${size}
    --out ${WORK}/facts.txt)
file(READ ${WORK}/facts.txt written)
value("${written}" signature again)
if(NOT again STREQUAL signature)
    message(FATAL_ERROR "signing the facts gave ${again}, the file ${signature}")
endif()

run(2 sign --key ${WORK}/demo.key --id main-1002 --name main.exe --version "1.0 /x"
    ${WORK}/package.exe)
file(APPEND ${WORK}/package.exe "!")
run(1 verify --public-key ${WORK}/demo.pub ${facts} --signature ${signature} ${WORK}/package.exe)
