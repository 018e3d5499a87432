#!/usr/bin/env python3
"""Writes the define.ecf files that the settings tests compare saved files with, byte for byte.

They are made here on their own, from the file's rules, not with the program's code:
  - each line of the text ends in CR LF;
  - every byte from 32 to 127 is scrambled to ((c - 32) * 29 + 41) % 96 + 32, any other byte
    (CR and LF among them) stays as it is;
  - two trailer bytes follow: 255 - S, then 255, where S is the scrambled text's byte sum in
    16 bits folded twice (s1 = (sum & 255) + (sum >> 8), S = (s1 & 255) + (s1 >> 8)).

Run once, in this folder: python3 golden.py
"""


def scramble(text):
    out = bytearray()
    for c in text.encode("ascii"):
        out.append(((c - 32) * 29 + 41) % 96 + 32 if 32 <= c <= 127 else c)
    return out


def trailer(image):
    total = sum(image) & 0xFFFF
    s1 = (total & 255) + (total >> 8)
    s2 = (s1 & 255) + (s1 >> 8)
    return bytes([255 - s2, 255])


def settings_file(feature, flag, interval):
    lines = [
        "tag=4e4c4d4f",
        "port=5a10",
        "group=239.255.100.200",
        "multicast_interface_on_off=%d" % feature,
        "multicast_timer_flag=%d" % flag,
        "strlen_multi_timer=%d" % len(interval),
        "multicast_timer=%s" % interval,
    ]
    image = scramble("".join(line + "\r\n" for line in lines))
    return bytes(image) + trailer(image)


FILES = {
    # As installed: the group interval feature on (or off), the interval 0.
    "shipped.ecf": settings_file(1, 0, "0"),
    "shipped-feature-off.ecf": settings_file(0, 0, "0"),
    # shipped.ecf after the interval is saved as typed.
    "saved-empty.ecf": settings_file(1, 0, ""),
    "saved-0.ecf": settings_file(1, 0, "0"),
    "saved-120.ecf": settings_file(1, 1, "120"),
    "saved-0120.ecf": settings_file(1, 1, "0120"),
    "saved-1225.ecf": settings_file(1, 1, "1225"),
    # shipped-feature-off.ecf after 300 is saved: the feature's entry stays as it was.
    "saved-300-feature-off.ecf": settings_file(0, 1, "300"),
}

for name, image in FILES.items():
    with open(name, "wb") as out:
        out.write(image)
