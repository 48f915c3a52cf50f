# orvalon_fakecloud_certs(<dir>): makes, once per build tree, <dir>/<set>/{ca.pem,server.pem,
# server.key} for the sets "trusted" and "untrusted", each a CA and a server certificate for
# IP 127.0.0.1 signed by it (EC P-256, ten years).
function(orvalon_fakecloud_certs dir)
    find_program(OPENSSL openssl REQUIRED)
    foreach(set trusted untrusted)
        set(d "${dir}/${set}")
        if(EXISTS "${d}/server.pem" AND EXISTS "${d}/server.key" AND EXISTS "${d}/ca.pem")
            continue()
        endif()
        file(MAKE_DIRECTORY "${d}")
        file(WRITE "${d}/server.ext"
            "basicConstraints=critical,CA:FALSE\n"
            "keyUsage=critical,digitalSignature\n"
            "extendedKeyUsage=serverAuth\n"
            "subjectAltName=IP:127.0.0.1\n")
        set(ec -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
        execute_process(
            COMMAND ${OPENSSL} req -x509 ${ec} -keyout ca.key -out ca.pem -days 3650
                    -subj "/CN=Orvalon fake cloud ${set} CA"
                    -addext "basicConstraints=critical,CA:TRUE"
                    -addext "keyUsage=critical,keyCertSign,cRLSign"
            COMMAND_ECHO NONE OUTPUT_QUIET ERROR_QUIET
            WORKING_DIRECTORY "${d}" COMMAND_ERROR_IS_FATAL ANY)
        execute_process(
            COMMAND ${OPENSSL} req ${ec} -keyout server.key -out server.csr -subj "/CN=127.0.0.1"
            OUTPUT_QUIET ERROR_QUIET
            WORKING_DIRECTORY "${d}" COMMAND_ERROR_IS_FATAL ANY)
        execute_process(
            COMMAND ${OPENSSL} x509 -req -in server.csr -CA ca.pem -CAkey ca.key
                    -set_serial 2 -days 3650 -extfile server.ext -out server.pem
            OUTPUT_QUIET ERROR_QUIET
            WORKING_DIRECTORY "${d}" COMMAND_ERROR_IS_FATAL ANY)
        file(REMOVE "${d}/ca.key" "${d}/server.csr")
    endforeach()
endfunction()
