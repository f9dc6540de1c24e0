#!/usr/bin/python3
"""A mail server on the loopback address for the tests (aiosmtpd, Debian python3-aiosmtpd).

Listens on 127.0.0.1 on a port the system chooses and writes "PORT <n>" on its standard output
once it accepts connections; it ends when its standard input is closed (the test ended).

Modes:
  accept       an ordinary server; with --tls DIR it offers STARTTLS with a self-signed
               certificate written to DIR/cert.pem and requires it, with --auth USER:PASS it
               requires that login (after STARTTLS)
  refuse-rcpt  answers 550 to every recipient
  greet-421    greets with 421 and closes
  stall        accepts connections and never says anything

Every message received is written to --out: <n>.env (the envelope: "FROM <a>", "RCPT <a>"),
<n>.eml (the message as received), <n>.hdr (From, To, Reply-To, Subject decoded, the content
type and file name of each attachment), <n>.att (the bytes of the first attachment).
"""
import argparse
import asyncio
import email
import email.header
import email.policy
import os
import socket
import ssl
import subprocess
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Handler:
    def __init__(self, out, mode):
        self.out = out
        self.mode = mode
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.mode == "refuse-rcpt":
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.out, str(self.count))
        raw = envelope.original_content or envelope.content
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        with open(base + ".env", "w") as f:
            f.write("FROM %s\n" % envelope.mail_from)
            for r in envelope.rcpt_tos:
                f.write("RCPT %s\n" % r)
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        lines = []
        for name in ("From", "To", "Reply-To", "Subject", "MIME-Version"):
            lines.append("%s: %s" % (name, msg.get(name, "")))
        attachment = None
        for part in msg.walk():
            if part.is_multipart():
                continue
            if part.get_filename():
                lines.append("Attachment: %s %s" % (part.get_content_type(), part.get_filename()))
                if attachment is None:
                    attachment = part.get_payload(decode=True)
            else:
                lines.append("Text: %s %s" % (part.get_content_type(),
                                              part.get_content().replace("\n", "|")))
        with open(base + ".hdr", "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        with open(base + ".att", "wb") as f:
            f.write(attachment or b"")
        return "250 Message accepted"


def self_signed(folder):
    key = os.path.join(folder, "key.pem")
    cert = os.path.join(folder, "cert.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=localhost",
                    "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(cert, key)
    return ctx


class Greet421(asyncio.Protocol):
    def connection_made(self, transport):
        transport.write(b"421 4.3.2 Service not available, closing channel\r\n")
        transport.close()


class Stall(asyncio.Protocol):
    def connection_made(self, transport):
        self.transport = transport  # kept open, silent


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--mode", default="accept")
    p.add_argument("--out", required=True)
    p.add_argument("--tls")
    p.add_argument("--auth")
    a = p.parse_args()

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", 0))
    sock.listen(16)

    if a.mode == "greet-421":
        factory = Greet421
    elif a.mode == "stall":
        factory = Stall
    else:
        handler = Handler(a.out, a.mode)
        ctx = self_signed(a.tls) if a.tls else None
        user, password = (a.auth.split(":", 1) if a.auth else (None, None))

        def authenticator(server, session, envelope, mechanism, data):
            ok = (isinstance(data, LoginPassword) and data.login.decode() == user
                  and data.password.decode() == password)
            return AuthResult(success=ok, handled=False)

        def factory():
            return SMTP(handler, hostname="sink.local", tls_context=ctx,
                        require_starttls=ctx is not None,
                        auth_required=user is not None, auth_require_tls=ctx is not None,
                        authenticator=authenticator if user is not None else None, loop=loop)

    server = loop.run_until_complete(loop.create_server(factory, sock=sock))
    sys.stdout.write("PORT %d\n" % sock.getsockname()[1])
    sys.stdout.flush()

    def stdin_closed():
        if not os.read(sys.stdin.fileno(), 4096):
            loop.stop()

    loop.add_reader(sys.stdin.fileno(), stdin_closed)
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    main()
