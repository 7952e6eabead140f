#!/usr/bin/env python3
"""Runs the delivery tests with KG_MAIL_OUT set, then reads every delivered
message with Python's email package and compares it with what was sent."""
import email
import email.policy
import json
import os
import shutil
import subprocess
import sys
from email.utils import getaddresses


def check(folder, problems):
    with open(os.path.join(folder, "expected.json"), encoding="utf-8") as f:
        want = json.load(f)
    boxes = [n for n in sorted(os.listdir(folder)) if n.endswith(".eml")]
    if len(boxes) != 3:
        problems.append(f"{folder}: {len(boxes)} messages, not 3")
    for name in boxes:
        where = f"{os.path.basename(folder)}/{name}"
        with open(os.path.join(folder, name), "rb") as f:
            msg = email.message_from_binary_file(f, policy=email.policy.default)
        if msg.defects:
            problems.append(f"{where}: defects {msg.defects}")
        frm = getaddresses([str(msg["From"])])
        if frm != [(want["from"], want["from_address"])]:
            problems.append(f"{where}: From {frm}")
        to = getaddresses([str(msg["To"])])
        if to != list(zip(want["to"], want["to_addresses"])):
            problems.append(f"{where}: To {to}")
        cc = getaddresses([str(msg["Cc"])])
        if cc != list(zip(want["cc"], want["cc_addresses"])):
            problems.append(f"{where}: Cc {cc}")
        if str(msg["Subject"]) != want["subject"]:
            problems.append(f"{where}: Subject {msg['Subject']!r}")
        body = msg.get_body(preferencelist=("plain",))
        text = body.get_content() if body else None
        # The reader gives lines ended by LF.
        if text is None or text.replace("\r\n", "\n").rstrip("\n") != want["text"].replace("\r\n", "\n").rstrip("\n"):
            problems.append(f"{where}: text {text!r}")
        got = [(p.get_filename(), p.get_content()) for p in msg.iter_attachments()]
        expected = [(a["name"], bytes.fromhex(a["hex"])) for a in want["attachments"]]
        if got != expected:
            problems.append(f"{where}: attachments {[(n, len(b)) for n, b in got]}")


def main():
    binary, out = sys.argv[1], sys.argv[2]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    env = dict(os.environ, KG_MAIL_OUT=out)
    run = subprocess.run([binary, "--gtest_filter=DeliveryTest.*"], env=env, capture_output=True, text=True)
    if run.returncode != 0:
        print(run.stdout[-4000:], run.stderr[-4000:])
        return 1
    folders = sorted(os.path.join(out, d) for d in os.listdir(out))
    if len(folders) < 6:
        print(f"only {len(folders)} back ends delivered")
        return 1
    problems = []
    for folder in folders:
        check(folder, problems)
    for p in problems:
        print(p)
    print(f"{len(folders)} back ends, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
