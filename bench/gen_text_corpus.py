#!/usr/bin/env python3
"""Generates a delimited text corpus of real-looking changelog entries for the pipeline benchmark.

Usage: bench/gen_text_corpus.py N OUTDIR [--periods 3] [--seed 1]

Writes OUTDIR/gen<N>-p<k>.txt for k = 1..periods (tab-delimited UTF-8 with a header line: id,
period, section, text), N documents in all. The vocabulary and its co-occurrences come from the
demo corpus data/demo/changelog.txt: one word-bigram model per section of the changelog generates a
pool of sentences, and every document draws one to four sentences from the pool of one section
(sections weighted as in the demo corpus), so the generated text has the demo's terms, with their
Zipf-like frequencies, grouped by topic, at any size.
"""

import argparse
import bisect
import collections
import itertools
import os
import random
import re

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEMO = os.path.join(TOP, "data", "demo", "changelog.txt")
TOKEN = re.compile(r"\w[\w'.-]*\w|\w|[^\w\s]")
POOL_SIZE = 8000          # sentences per section
MAX_WORDS = 40


def read_demo():
    by_section = collections.defaultdict(list)
    with open(DEMO, encoding="utf-8") as demo:
        columns = demo.readline().rstrip("\n").split("\t")
        section, text = columns.index("section"), columns.index("text")
        for line in demo:
            values = line.rstrip("\n").split("\t")
            by_section[values[section]].append(values[text])
    return by_section


def bigram_model(texts):
    """For each word, the words that follow it with cumulative counts (None starts and ends)."""
    follow = collections.defaultdict(collections.Counter)
    for text in texts:
        words = [None] + TOKEN.findall(text) + [None]
        for first, second in zip(words, words[1:]):
            follow[first][second] += 1
    return {word: (list(counter), list(itertools.accumulate(counter.values())))
            for word, counter in follow.items()}


def sentence(model, rng):
    words, word = [], None
    while len(words) < MAX_WORDS:
        nexts, cumulative = model[word]
        word = nexts[bisect.bisect(cumulative, rng.random() * cumulative[-1])]
        if word is None:
            break
        words.append(word)
    text = " ".join(words)
    return re.sub(r" ([.,;:)\]])", r"\1", text).replace("( ", "(")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("count", type=int)
    parser.add_argument("outdir")
    parser.add_argument("--periods", type=int, default=3)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    by_section = read_demo()
    sections = sorted(by_section)
    pools = {}
    for name in sections:
        model = bigram_model(by_section[name])
        pools[name] = [sentence(model, rng) for _ in range(POOL_SIZE)]
    section_weights = list(itertools.accumulate(len(by_section[name]) for name in sections))

    os.makedirs(args.outdir, exist_ok=True)
    number = 0
    for period in range(1, args.periods + 1):
        size = args.count // args.periods + (1 if period <= args.count % args.periods else 0)
        path = os.path.join(args.outdir, f"gen{args.count}-p{period}.txt")
        with open(path, "w", encoding="utf-8", newline="\n") as out:
            out.write("id\tperiod\tsection\ttext\n")
            lines = []
            for _ in range(size):
                number += 1
                name = sections[bisect.bisect(section_weights, rng.random() * section_weights[-1])]
                pool = pools[name]
                picks = rng.choices(pool, k=rng.randint(1, 4))
                lines.append(f"{number}\tp{period}\t{name}\t{' '.join(picks)}\n")
                if len(lines) == 10000:
                    out.writelines(lines)
                    lines.clear()
            out.writelines(lines)


if __name__ == "__main__":
    main()
