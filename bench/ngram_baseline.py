#!/usr/bin/python3
"""Plain n-gram counter, the yardstick of tavirene-batch extract.

Usage: bench/ngram_baseline.py CORPUS.xml FIELD

Reads one field of every document of a corpus XML file, lower-cases it, cuts it into words with
a regular expression and counts every run of one to four consecutive words with a Counter: no
lexicon, no stop words, no segments. Prints one line: field bytes, distinct runs, seconds of the
whole script (reading included), so that it compares with the whole extract command.
"""

import collections
import html
import re
import sys
import time

WORD = re.compile(r"\w+")


def field_values(path, field):
    with open(path, "rb") as corpus:
        data = corpus.read()
    tag = re.escape(field.encode())
    pattern = re.compile(b"<" + tag + b">(.*?)</" + tag + b">", re.S)
    return [html.unescape(value.decode("utf-8")) for value in pattern.findall(data)]


def main():
    start = time.perf_counter()
    values = field_values(sys.argv[1], sys.argv[2])
    runs = collections.Counter()
    for value in values:
        words = WORD.findall(value.lower())
        for size in range(1, 5):
            runs.update(zip(*(words[i:] for i in range(size))))
    field_bytes = sum(len(value.encode("utf-8")) for value in values)
    print(field_bytes, len(runs), f"{time.perf_counter() - start:.3f}")


if __name__ == "__main__":
    main()
