#!/usr/bin/python3
"""A CLIPBOARD owner that misbehaves on purpose, for the X11 suite.

    hostile_owner.py --display :N CONFIG.json

CONFIG is a JSON object:

    mode      silent | targets-only | die-on-request | stall-incr | die-incr |
              huge-incr | wrong-type | serve
    counts    the file rewritten on every SelectionRequest, before it is acted
              on: {"total": N, "targets": {"NAME": N, ...}}
    targets   what a TARGETS request is answered with (all modes that answer
              it); serve defaults to the offered types and TARGETS
    offers    serve, stall-incr, die-incr: [{"type": NAME, "file": PATH}],
              the bytes given for each type
    hostile   huge-incr and wrong-type: the targets treated that way, TARGETS
              allowed (default: every target but TARGETS)
    claim     huge-incr: the size the INCR header claims (default 0x7FFFFFF0)
    chunk     the largest property written at once (default 65536 bytes);
              larger data goes by INCR

Names are Latin-1, as X atom names are, so any byte 0x01-0xFF can stand in a
type name. The program prints "ready" once it owns the selection, and ends on
SIGTERM.
"""

import argparse
import json
import os
import signal
import sys

from Xlib import X, Xatom, display, error
from Xlib.protocol import event as xevent

DEFAULT_CLAIM = 0x7FFFFFF0


def atom_bytes(name):
    return name.encode("latin-1")


class Owner:
    def __init__(self, display_name, config):
        self.config = config
        self.mode = config["mode"]
        self.counts_path = config["counts"]
        self.chunk = int(config.get("chunk", 65536))
        self.claim = int(config.get("claim", DEFAULT_CLAIM))
        self.counts = {}
        self.total = 0
        # Transfers under way, by (requestor window id, property atom).
        self.transfers = {}

        self.d = display.Display(display_name)
        self.d.set_error_handler(self.on_error)
        self.names = {}
        self.clipboard = self.atom("CLIPBOARD")
        self.targets_atom = self.atom("TARGETS")
        self.incr = self.atom("INCR")

        self.offers = {}
        for offer in config.get("offers", []):
            with open(offer["file"], "rb") as f:
                self.offers[self.atom(offer["type"])] = f.read()
        if "targets" in config:
            self.target_list = [self.atom(t) for t in config["targets"]]
        else:
            self.target_list = list(self.offers) + [self.targets_atom]
        self.hostile = None
        if "hostile" in config:
            self.hostile = {self.atom(t) for t in config["hostile"]}

        # The chunk must fit one ChangeProperty request.
        limit = (self.d.display.info.max_request_length << 2) - 64
        self.chunk = max(4, min(self.chunk, limit))

        screen = self.d.screen()
        self.window = screen.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)

    def atom(self, name):
        value = self.d.intern_atom(atom_bytes(name))
        self.names[value] = name
        return value

    def name(self, atom):
        if atom not in self.names:
            try:
                self.names[atom] = self.d.get_atom_name(atom)
            except error.XError:
                self.names[atom] = "#%d" % atom
        return self.names[atom]

    def on_error(self, err, request):
        # A requestor that went away (Qt drops its window after a timeout)
        # makes our writes fail; that is expected here.
        print("X error: %s" % err, file=sys.stderr, flush=True)

    def write_counts(self):
        temporary = self.counts_path + ".tmp"
        with open(temporary, "w", encoding="utf-8") as f:
            json.dump({"total": self.total, "targets": self.counts}, f)
        os.replace(temporary, self.counts_path)

    def take(self):
        self.write_counts()
        self.window.set_selection_owner(self.clipboard, X.CurrentTime)
        if self.d.get_selection_owner(self.clipboard) != self.window:
            print("could not take the clipboard", file=sys.stderr, flush=True)
            sys.exit(1)
        print("ready", flush=True)

    # --- answering ---------------------------------------------------------

    def notify(self, request, prop):
        reply = xevent.SelectionNotify(
            time=request.time,
            requestor=request.requestor,
            selection=request.selection,
            target=request.target,
            property=prop)
        request.requestor.send_event(reply)
        self.d.flush()

    def answer_targets(self, request, prop):
        request.requestor.change_property(prop, Xatom.ATOM, 32, self.target_list)
        self.notify(request, prop)

    def start_incr(self, request, prop, data, size, stop_after):
        """Begins an INCR transfer: the header, then a chunk on every deletion.
        stop_after: chunks to send before stalling (None: all of them)."""
        requestor = request.requestor
        requestor.change_attributes(event_mask=X.PropertyChangeMask)
        requestor.change_property(prop, self.incr, 32, [size & 0xFFFFFFFF])
        self.transfers[(requestor.id, prop)] = {
            "window": requestor,
            "type": request.target,
            "data": data,
            "offset": 0,
            "sent": 0,
            "stop_after": stop_after,
        }
        self.notify(request, prop)

    def next_chunk(self, key):
        transfer = self.transfers[key]
        window = transfer["window"]
        prop = key[1]
        if transfer["stop_after"] is not None and transfer["sent"] >= transfer["stop_after"]:
            return  # stalls: the requestor waits for a chunk that never comes
        data = transfer["data"]
        piece = data[transfer["offset"]:transfer["offset"] + self.chunk]
        window.change_property(prop, transfer["type"], 8, piece)
        transfer["offset"] += len(piece)
        transfer["sent"] += 1
        if not piece:
            # The empty property ends the transfer.
            window.change_attributes(event_mask=X.NoEventMask)
            del self.transfers[key]
        self.d.flush()
        if self.mode == "die-incr" and transfer["sent"] >= transfer["stop_after"]:
            sys.exit(0)

    def on_request(self, request):
        target = request.target
        name = self.name(target)
        self.total += 1
        self.counts[name] = self.counts.get(name, 0) + 1
        self.write_counts()

        prop = request.property if request.property != X.NONE else target
        mode = self.mode
        if mode == "silent":
            return
        if mode == "die-on-request":
            sys.exit(0)
        if mode in ("huge-incr", "wrong-type"):
            picked = target in self.hostile if self.hostile is not None else target != self.targets_atom
            if picked:
                if mode == "huge-incr":
                    self.start_incr(request, prop, b"", self.claim, 0)
                else:
                    # Asked for one type, given another of another format.
                    request.requestor.change_property(prop, Xatom.INTEGER, 32, [0x7FFFFFFF, 1, 0xDEADBEEF])
                    self.notify(request, prop)
                return
        if target == self.targets_atom:
            self.answer_targets(request, prop)
            return
        if mode == "targets-only":
            return  # the data never comes
        data = self.offers.get(target)
        if data is None:
            self.notify(request, X.NONE)
            return
        if mode in ("stall-incr", "die-incr"):
            self.start_incr(request, prop, data, len(data), 1)
            return
        if len(data) <= self.chunk:
            request.requestor.change_property(prop, target, 8, data)
            self.notify(request, prop)
        else:
            self.start_incr(request, prop, data, len(data), None)

    def on_property(self, ev):
        key = (ev.window.id, ev.atom)
        if ev.state == X.PropertyDelete and key in self.transfers:
            self.next_chunk(key)

    def run(self):
        self.take()
        while True:
            ev = self.d.next_event()
            if ev.type == X.SelectionRequest:
                self.on_request(ev)
            elif ev.type == X.PropertyNotify:
                self.on_property(ev)
            # SelectionClear: another program took the clipboard; requests
            # stop coming and the owner waits for its SIGTERM.


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--display", required=True)
    parser.add_argument("config")
    args = parser.parse_args()
    with open(args.config, encoding="utf-8") as f:
        config = json.load(f)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    Owner(args.display, config).run()


if __name__ == "__main__":
    main()
