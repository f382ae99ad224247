#!/usr/bin/python3
"""Sparse-matrix baseline of the co-occurrence step, for comparison with tavirene-batch process.

Usage: bench/cooc_baseline.py CORPUS.xml INDEX_FIELD MINOC MINCOOC

Reads the index field of every document of an annotated corpus, then times the dictionary (the
descriptors by decreasing frequency), the document-by-descriptor matrix of the descriptors with at
least MINOC occurrences, the pair counts (its Gram matrix), the association coefficients
eij = round(cooc^2 / freq_i / freq_j * 1000) for the pairs with at least MINCOOC documents, and
the pairs sorted by decreasing eij. Prints one line: seconds descriptors retained pairs.
The reading of the file is not timed: only the co-occurrence step is.
"""

import collections
import re
import sys
import time

import numpy as np
import scipy.sparse as sparse


def field_values(path, field):
    with open(path, "rb") as corpus:
        data = corpus.read()
    pattern = re.compile(b"<" + re.escape(field.encode()) + b">(.*?)</" + re.escape(field.encode()) + b">", re.S)
    return pattern.findall(data)


def pieces(value):
    """The occurrences of one index value: every text closed by ";", kept with its ";"."""
    parts = value.replace(b"\r\n", b"").split(b";")[:-1]
    return [(part.lstrip(bytes(range(33))) + b";")[:80] for part in parts]


def cooccurrences(values, minoc, mincooc):
    documents = [pieces(value) for value in values]
    frequency = collections.Counter(piece for document in documents for piece in document)
    dictionary = sorted(frequency, key=frequency.__getitem__, reverse=True)
    freq = np.fromiter((frequency[term] for term in dictionary), dtype=np.int64, count=len(dictionary))
    retained = int(np.count_nonzero(freq >= minoc)) if len(dictionary) else 0
    number = {term: position for position, term in enumerate(dictionary[:retained])}

    rows, columns = [], []
    for row, document in enumerate(documents):
        found = {number[piece] for piece in document if piece in number}
        rows.extend([row] * len(found))
        columns.extend(found)
    matrix = sparse.csr_matrix((np.ones(len(rows), dtype=np.int32), (rows, columns)),
                               shape=(len(documents), retained))
    matrix.data[:] = 1
    counts = sparse.triu(matrix.T @ matrix, k=1).tocoo()
    keep = counts.data >= mincooc
    first, second, cooc = counts.row[keep], counts.col[keep], counts.data[keep].astype(np.float64)
    # The quotients in double precision and the product by 1000 in extended precision, as the
    # association coefficient is defined: a double product would round some exact halves away.
    eij = np.rint((cooc * cooc / freq[first] / freq[second]).astype(np.longdouble) * 1000).astype(np.int64)
    nonzero = eij != 0
    order = np.argsort(-eij[nonzero], kind="stable")
    pairs = np.stack([first[nonzero][order], second[nonzero][order], eij[nonzero][order]])
    return len(dictionary), retained, pairs.shape[1]


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    path, field, minoc, mincooc = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    values = field_values(path, field)
    start = time.perf_counter()
    descriptors, retained, pairs = cooccurrences(values, minoc, mincooc)
    print(f"{time.perf_counter() - start:.3f} {descriptors} {retained} {pairs}")


if __name__ == "__main__":
    main()
