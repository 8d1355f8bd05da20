#!/bin/bash
# TLS key servers on loopback for the tests: Debian's nginx in a folder of its own, in front of
# the tests' sks, with certificates made now by openssl under a test authority that only a Wine
# prefix of the tests trusts (never the machine).
# Sourced:
#   make_test_certificates DIR          the authority, and leaves for localhost, for a wrong name,
#                                       self-signed and expired, in DIR
#   trust_test_authority DIR            the authority becomes a root of $WINEPREFIX (registry only)
#   start_tls_server DIR SKS_PORT       sets TLS_PID and the ports below; stop_tls_server ends it
# Ports (each on 127.0.0.1 unless said): TLS_PORT (good certificate, to sks), TLS_WRONG_NAME_PORT,
# TLS_SELF_SIGNED_PORT, TLS_EXPIRED_PORT (to sks too), TLS_SCRIPTED_PORT (TLS as a plain byte
# stream to 127.0.0.1:FAULT_PORT, where a test's scripted server listens), HKP6_PORT (plain HTTP on
# [::1], to sks). Each server logs the requests it got to DIR/logs/<name>.log.

NGINX_BIN="${NGINX_BIN:-/usr/sbin/nginx}"
NGINX_STREAM_MODULE="${NGINX_STREAM_MODULE:-/usr/lib/nginx/modules/ngx_stream_module.so}"

# shellcheck source=tools/loopback-server.sh
. "$(dirname "${BASH_SOURCE[0]}")/loopback-server.sh"

# HTTP status of a lookup that cannot match through the good certificate's server, 000 while not
# ready (its authority is in $_tls_dir).
_tls_probe() {
    loopback_http_status "https://localhost:$1/pks/lookup?op=get&search=0x00000000" --cacert "$_tls_dir/ca.pem"
}

make_test_certificates() {
    local d="$1"
    rm -rf "$d" && mkdir -p "$d/ca-db/new" || return 1
    (
        set -e
        cd "$d"
        openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 -subj "/CN=Corvane Test CA" \
            -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
        printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n' > good.ext
        printf 'subjectAltName=DNS:wrong.example\nextendedKeyUsage=serverAuth\n' > wrong.ext
        for leaf in good wrong; do
            openssl req -newkey rsa:2048 -nodes -keyout "$leaf.key" -out "$leaf.csr" -subj "/CN=${leaf}"
            openssl x509 -req -in "$leaf.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 \
                -extfile "$leaf.ext" -out "$leaf.pem"
        done
        openssl req -x509 -newkey rsa:2048 -nodes -keyout self.key -out self.pem -days 30 -subj "/CN=localhost" \
            -addext "subjectAltName=DNS:localhost,IP:127.0.0.1"
        # Expired: valid for one day in 2020 (only "openssl ca" sets a start date).
        : > ca-db/index.txt
        echo 1000 > ca-db/serial
        cat > ca.cnf <<CNF
[ ca ]
default_ca = test
[ test ]
dir = $d/ca-db
database = \$dir/index.txt
new_certs_dir = \$dir/new
serial = \$dir/serial
default_md = sha256
policy = anything
copy_extensions = none
x509_extensions = leaf
[ anything ]
commonName = supplied
[ leaf ]
subjectAltName = DNS:localhost,IP:127.0.0.1
extendedKeyUsage = serverAuth
CNF
        openssl req -newkey rsa:2048 -nodes -keyout expired.key -out expired.csr -subj "/CN=localhost"
        openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca.key -in expired.csr -out expired.pem \
            -startdate 20200101000000Z -enddate 20200102000000Z -notext
        openssl x509 -in ca.pem -outform DER -out ca.der
    ) >"$d/openssl.log" 2>&1 || { cat "$d/openssl.log" >&2; return 1; }
}

# Wine's crypt32 reads the machine's roots from the prefix's registry: one key per certificate,
# named by its SHA-1, whose Blob is the serialized certificate property (id 32, 1, length, DER).
# The authority of an earlier run is removed first.
trust_test_authority() {
    local d="$1" reg="$1/trust-ca.reg" record="$WINEPREFIX/corvane-test-ca.sha1"
    local key='HKEY_LOCAL_MACHINE\Software\Microsoft\SystemCertificates\Root\Certificates'
    local sha1 old=""
    sha1="$(openssl x509 -in "$d/ca.pem" -noout -fingerprint -sha1 | sed 's/.*=//; s/://g' | tr 'a-f' 'A-F')"
    [ -f "$record" ] && old="$(cat "$record")"
    python3 - "$d/ca.der" "$reg" "$key" "$sha1" "$old" <<'PY' || return 1
import struct, sys
der = open(sys.argv[1], "rb").read()
reg, key, sha1, old = sys.argv[2:6]
blob = struct.pack("<III", 32, 1, len(der)) + der
lines = ["REGEDIT4", ""]
if old and old != sha1:
    lines += ["[-%s\\%s]" % (key, old), ""]
lines += ["[%s\\%s]" % (key, sha1), '"Blob"=hex:' + ",".join("%02x" % b for b in blob), ""]
open(reg, "w").write("\r\n".join(lines) + "\r\n")
PY
    wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" </dev/null >/dev/null 2>&1 || return 1
    echo "$sha1" > "$record"
}

start_tls_server() {
    local d="$1" sks="$2" attempt user=""
    [ -x "$NGINX_BIN" ] || { echo "nginx is not installed (tools/install-deps.sh installs it)" >&2; return 1; }
    [ "$(id -u)" -eq 0 ] && user="user root;"
    for attempt in 1 2 3; do
        loopback_forget_ports
        local var
        for var in TLS_PORT TLS_WRONG_NAME_PORT TLS_SELF_SIGNED_PORT TLS_EXPIRED_PORT TLS_SCRIPTED_PORT FAULT_PORT \
            HKP6_PORT; do
            loopback_free_port "$var" || return 1
        done
        mkdir -p "$d/logs" "$d/temp"
        rm -f "$d"/logs/*.log
        local servers="" name port cert
        for name in good wrong self expired; do
            case "$name" in
                good) port=$TLS_PORT; cert=good ;;
                wrong) port=$TLS_WRONG_NAME_PORT; cert=wrong ;;
                self) port=$TLS_SELF_SIGNED_PORT; cert=self ;;
                expired) port=$TLS_EXPIRED_PORT; cert=expired ;;
            esac
            servers+="    server {
        listen 127.0.0.1:$port ssl;
        ssl_certificate $d/$cert.pem;
        ssl_certificate_key $d/$cert.key;
        access_log $d/logs/$name.log;
        location / { proxy_pass http://127.0.0.1:$sks; }
    }
"
        done
        cat > "$d/nginx.conf" <<CONF
load_module $NGINX_STREAM_MODULE;
$user
daemon off;
worker_processes 1;
pid $d/nginx.pid;
error_log $d/logs/error.log;
events { worker_connections 64; }
http {
    access_log off;
    client_body_temp_path $d/temp/body;
    proxy_temp_path $d/temp/proxy;
    fastcgi_temp_path $d/temp/fastcgi;
    uwsgi_temp_path $d/temp/uwsgi;
    scgi_temp_path $d/temp/scgi;
$servers
    server {
        listen [::1]:$HKP6_PORT;
        access_log $d/logs/ipv6.log;
        location / { proxy_pass http://127.0.0.1:$sks; }
    }
}
stream {
    server {
        listen 127.0.0.1:$TLS_SCRIPTED_PORT ssl;
        ssl_certificate $d/good.pem;
        ssl_certificate_key $d/good.key;
        proxy_pass 127.0.0.1:$FAULT_PORT;
    }
}
CONF
        _tls_dir="$d"
        if loopback_start TLS_PID _tls_probe "$TLS_PORT" "$NGINX_BIN" -p "$d" -c "$d/nginx.conf" \
            >"$d/logs/nginx.out" 2>&1; then
            rm -f "$d"/logs/good.log && kill -USR1 "$TLS_PID"  # the probe is no test's request
            return 0
        fi
    done
    echo "tls-server: nginx did not start (see $d/logs/error.log)" >&2
    return 1
}

stop_tls_server() { loopback_stop TLS_PID; }
