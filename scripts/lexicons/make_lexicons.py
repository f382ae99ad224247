#!/usr/bin/env python3
"""Writes the language lexicons and stop-word lists of data/lexicons/ from public lexical data.

Inputs (installed by build-lexicons):
  --lefff     the French morphological lexicon (.mlex: form, category, lemma, tags a line)
  --wordnet   the WordNet database folder (index.* and *.exc files)
  --wordlist  English word lists (one word a line), used to confirm regular inflections
  --stopwords the folder of the npm packages "stopwords-iso" and "stopword"

Outputs, for FRA and ENG:
  CODE.vxx         form TAB reference form TAB category letter (A, D, N, V), CR LF,
                   Windows-1252, sorted by form; the first line of a form is the only one
  CODE-vide-1.vxx  stop words removed from the text, one a line, UTF-8 with byte-order mark
  CODE-vide-2.vxx  splitters: punctuation marks, words and expressions that cut the text

Every form, reference form and stop word is in the normalised form the program looks tokens
up in: upper case, the accented Latin-1 letters folded onto their base letter, one character
for one.
"""
import argparse
import json
import re
import sys
from collections import defaultdict
from pathlib import Path

import handmade

# ---------------------------------------------------------------------------------------------
# Normalised form


def normalise_char(ch: str) -> str:
    code = ord(ch)
    if "a" <= ch <= "z":
        return ch.upper()
    if code < 0x80:
        return ch
    if 0xC0 <= code <= 0xFF and code not in (0xD7, 0xF7):
        base = code - 0x20 if code >= 0xE0 else code
        for first, last, letter in ((0xC0, 0xC6, "A"), (0xC8, 0xCB, "E"), (0xCC, 0xCF, "I"),
                                    (0xD1, 0xD1, "N"), (0xD2, 0xD6, "O"), (0xD8, 0xD8, "O"),
                                    (0xD9, 0xDC, "U"), (0xDD, 0xDD, "Y"), (0xC7, 0xC7, "C")):
            if first <= base <= last:
                return letter
        if code == 0xD0:
            return "D"
    upper = ch.upper()
    return upper if len(upper) == 1 else ch   # one character for one (ß stays ß)


def normalise(text: str) -> str:
    return "".join(normalise_char(c) for c in text)


# A lexicon word: letters the single-byte code page can write, hyphens inside.
WORD = re.compile(r"^[^\W\d_](?:[^\W\d_]|-(?=[^\W\d_]))*$")


def lexicon_word(text: str):
    """The normalised word, or None when it cannot stand as one token in the lexicon."""
    word = normalise(text)
    if not WORD.match(word) or not word.replace("-", "").isalpha():   # not ² or ½
        return None
    try:
        word.encode("cp1252")
    except UnicodeEncodeError:
        return None
    return word


# ---------------------------------------------------------------------------------------------
# French


# Finite person forms that text uses: the second person singular is left out, since documents
# hardly use it while it makes many adjectives and nouns look like verbs.
FINITE_TAG = re.compile(r"^[PFIJCST]+(?P<persons>[123]+)(?P<number>[sp])$")


def is_salient_verb_reading(tag: str) -> bool:
    if tag == "W":   # infinitive
        return True
    match = FINITE_TAG.match(tag)
    return bool(match) and not (match["persons"] == "2" and match["number"] == "s")


PERSON_TAG = re.compile(r"^(?P<tenses>[PFIJCSTY]+)(?P<persons>[123]+)(?P<number>[sp])$")


def is_documentary_verb_tag(tag: str) -> bool:
    """False for the forms documents do not use: the imperative, the second person singular,
    the first and second persons of the simple past and the imperfect subjunctive but its
    third person singular. Leaving them out keeps the lexicon a few megabytes; a form met
    nonetheless is kept by the extraction as an unknown word."""
    match = PERSON_TAG.match(tag)
    if not match:
        return True   # infinitive, participles
    number = match["number"]
    for tense in match["tenses"]:
        for person in match["persons"]:
            if tense == "Y" or (person == "2" and number == "s"):
                continue
            if tense == "J" and person != "3":
                continue
            if tense == "T" and (person, number) != ("3", "s"):
                continue
            return True
    return False


def french_entries(mlex: Path, verb_preferred: set) -> dict:
    """form -> (reference form, category letter) from the French morphological lexicon."""
    readings = defaultdict(list)          # form -> [(category, lemma, tag)] in file order
    masculine_participle = {}             # verb lemma -> its masculine singular participle
    present_participle = {}               # verb lemma -> its present participle
    for line in mlex.read_text(encoding="utf-8").splitlines():
        fields = line.split("\t")
        if len(fields) < 3:
            continue
        form, category, lemma = fields[0], fields[1], fields[2]
        tag = fields[3] if len(fields) > 3 else ""
        if category in ("auxAvoir", "auxEtre"):
            category = "v"
        if category not in ("nc", "adj", "adv", "v"):
            continue
        if category == "v" and not is_documentary_verb_tag(tag):
            continue
        word, reference = lexicon_word(form), lexicon_word(lemma)
        if not word or not reference:
            continue
        readings[word].append((category, reference, tag))
        if category == "v" and tag.startswith("K") and "f" not in tag and "p" not in tag:
            masculine_participle.setdefault(reference, word)   # Kms, or Km when sg = pl
        if category == "v" and tag == "G":
            present_participle.setdefault(reference, word)

    entries = {}
    for word, found in readings.items():
        entries[word] = choose_french_reading(word, found, masculine_participle, present_participle,
                                              verb_preferred)
    add_ligature_spellings(entries)
    return entries


# The lexicon spells the ligature out (COEUR, OEUVRE) while text mostly writes it (cœur,
# œuvre): OEU and a leading OE are the ligature in French words (not POETE, COEXISTER).
LIGATURE = re.compile(r"OE(?=U)|^OE")


def add_ligature_spellings(entries: dict) -> None:
    """Adds the spelling with Œ of every form that has the ligature, with the same entry."""
    for word, entry in list(entries.items()):
        spelled = LIGATURE.sub("Œ", word)
        if spelled != word:
            entries.setdefault(spelled, entry)


def participle_adjective_lemma(lemma, tag, masculine_participle, present_participle):
    """Adjectives made from participles carry the verb as lemma: take the masculine singular
    participle instead (PARTAGEES -> PARTAGE), so that the adjective keeps its own word."""
    if tag.startswith("K"):
        return masculine_participle.get(lemma, lemma)
    if tag == "G":
        return present_participle.get(lemma, lemma)
    return lemma


def choose_french_reading(word, found, masculine_participle, present_participle, verb_preferred):
    """One reading per form. Nouns first, so that terms such as ANALYSE or FORME keep their
    words; then the person forms and infinitives of verbs, which cut segments; then adjectives
    (participles used as adjectives take their masculine singular as reference form); then
    adverbs; every other verb form last."""
    def lemmas(category, condition=lambda tag: True):
        return [lemma for cat, lemma, tag in found if cat == category and condition(tag)]

    def pick_lemma(candidates, tags=None):
        """The lemma equal to the form (FILS -> FILS, not FIL), else the first one met; a
        plural whose lemma is itself comes last (MOTS -> MOT, not MOTS)."""
        def rank(index):
            lemma = candidates[index]
            if lemma != word:
                return 1
            return 2 if tags and tags[index].endswith("p") else 0
        return candidates[min(range(len(candidates)), key=lambda i: (rank(i), i))]

    if word in verb_preferred and lemmas("v"):
        return pick_lemma(lemmas("v")), "V"
    verbs = lemmas("v", is_salient_verb_reading)
    nouns = lemmas("nc")
    if nouns:
        return pick_lemma(nouns, [tag for cat, lemma, tag in found if cat == "nc"]), "N"
    if verbs:
        return pick_lemma(verbs), "V"
    adjectives = [participle_adjective_lemma(lemma, tag, masculine_participle, present_participle)
                  for cat, lemma, tag in found if cat == "adj"]
    if adjectives:
        return pick_lemma(adjectives), "A"
    adverbs = lemmas("adv")
    if adverbs:
        return pick_lemma(adverbs), "D"
    return pick_lemma(lemmas("v")), "V"


# ---------------------------------------------------------------------------------------------
# English

POS_FILES = {"n": "noun", "v": "verb", "a": "adj", "r": "adv"}


def read_wordnet(folder: Path):
    """Lemmas and irregular forms by part of speech."""
    lemmas = {pos: set() for pos in POS_FILES}
    for pos, name in POS_FILES.items():
        for line in (folder / f"index.{name}").read_text(encoding="utf-8").splitlines():
            if line and not line.startswith(" "):
                lemmas[pos].add(line.split(" ", 1)[0])
    irregular = {pos: defaultdict(list) for pos in POS_FILES}
    for pos, name in POS_FILES.items():
        for line in (folder / f"{name}.exc").read_text(encoding="utf-8").splitlines():
            parts = line.split()
            if len(parts) >= 2:
                irregular[pos][parts[0]].extend(parts[1:])
    return lemmas, irregular


def doubled(stem: str) -> list:
    """The stem with its final consonant doubled, when it ends consonant-vowel-consonant."""
    if len(stem) >= 3 and stem[-1] in "bdgklmnprtvz" and stem[-2] in "aeiou" and stem[-3] not in "aeiou":
        return [stem + stem[-1]]
    return []


def s_forms(lemma: str) -> list:
    if lemma.endswith("y") and len(lemma) > 1 and lemma[-2] not in "aeiou":
        return [lemma[:-1] + "ies"]
    if lemma.endswith(("s", "x", "z", "ch", "sh")):
        return [lemma + "es"]   # not DISCUS -> DISCUSS
    if lemma.endswith("o"):
        return [lemma + "es", lemma + "s"]
    return [lemma + "s"]


def ed_forms(lemma: str) -> list:
    if lemma.endswith("e"):
        return [lemma + "d"]
    if lemma.endswith("y") and len(lemma) > 1 and lemma[-2] not in "aeiou":
        return [lemma[:-1] + "ied"]
    return [lemma + "ed"] + [d + "ed" for d in doubled(lemma)]


def ing_forms(lemma: str) -> list:
    if lemma.endswith("ie"):
        return [lemma[:-2] + "ying"]
    if lemma.endswith("e") and not lemma.endswith(("ee", "ye", "oe")):
        return [lemma[:-1] + "ing", lemma + "ing"]
    return [lemma + "ing"] + [d + "ing" for d in doubled(lemma)]


def comparison_forms(lemma: str) -> list:
    if lemma.endswith("e"):
        return [lemma + "r", lemma + "st"]
    if lemma.endswith("y") and len(lemma) > 1 and lemma[-2] not in "aeiou":
        return [lemma[:-1] + "ier", lemma[:-1] + "iest"]
    return [lemma + "er", lemma + "est"] + [d + suffix for d in doubled(lemma) for suffix in ("er", "est")]


def english_entries(wordnet: Path, wordlists: list, verb_preferred: set) -> dict:
    lemmas, irregular = read_wordnet(wordnet)
    known = set()
    for path in wordlists:
        known.update(w.strip() for w in path.read_text(encoding="utf-8", errors="replace").splitlines())

    # form -> {kind: [lemmas]}, kinds: base noun, plural, base verb, verb s, verb ed, verb ing,
    # adjective, comparison, adverb.
    readings = defaultdict(lambda: defaultdict(list))

    def add(form, kind, lemma):
        if lemma not in readings[form][kind]:
            readings[form][kind].append(lemma)

    for lemma in sorted(lemmas["n"]):
        add(lemma, "noun", lemma)
        for form in s_forms(lemma):
            if form in known:
                add(form, "plural", lemma)
    for form, bases in irregular["n"].items():
        for lemma in bases:
            add(form, "plural", lemma)
    for lemma in sorted(lemmas["v"]):
        add(lemma, "verb", lemma)
        for kind, forms in (("verb-s", s_forms(lemma)), ("verb-ed", ed_forms(lemma)),
                            ("verb-ing", ing_forms(lemma))):
            for form in forms:
                if form in known:
                    add(form, kind, lemma)
    for form, bases in irregular["v"].items():
        kind = "verb-ing" if form.endswith("ing") else "verb-s" if form.endswith("s") and not form.endswith("ss") else "verb-ed"
        for lemma in bases:
            add(form, kind, lemma)
    for lemma in sorted(lemmas["a"]):
        add(lemma, "adjective", lemma)
        for form in comparison_forms(lemma):
            if form in known:
                add(form, "comparison", lemma)
    for form, bases in irregular["a"].items():
        for lemma in bases:
            if form != lemma:
                add(form, "comparison", lemma)
    for lemma in sorted(lemmas["r"]):
        add(lemma, "adverb", lemma)

    entries = {}
    for form, kinds in readings.items():
        word = lexicon_word(form)
        if not word:
            continue
        chosen = choose_english_reading(form, kinds, verb_preferred)
        if chosen:
            reference = lexicon_word(chosen[0])
            if reference:
                entries.setdefault(word, (reference, chosen[1]))
    return entries


def choose_english_reading(form, kinds, verb_preferred):
    """Nouns first, so that USE, CHANGE or BUILDING keep their terms, except the forms listed as
    verbs first (PROVIDES, USED), which in running text are nearly always verbs. Then the other
    base forms (an adjective, an adverb), which other forms point to; plurals; the base form of
    a verb (FLATTER stays a verb, not a comparative of FLAT); comparatives; other verb forms."""
    verb_lemmas = kinds.get("verb", []) + kinds.get("verb-s", []) + kinds.get("verb-ed", []) + kinds.get("verb-ing", [])
    if verb_lemmas and form.upper() in verb_preferred:
        return verb_lemmas[0], "V"
    if "noun" in kinds:
        return form, "N"
    if "adjective" in kinds:   # participial ones included (SHARED, DISTRIBUTED)
        return form, "A"
    if "adverb" in kinds:
        return form, "D"
    if "plural" in kinds:
        return kinds["plural"][0], "N"
    if "verb" in kinds:
        return form, "V"
    if "comparison" in kinds:
        return kinds["comparison"][0], "A"
    if verb_lemmas:
        return verb_lemmas[0], "V"
    return None


# ---------------------------------------------------------------------------------------------
# Plurals that the sources also list as nouns of their own


def english_plural_spellings(singular: str) -> list:
    return [form.upper() for form in s_forms(singular.lower())]


def french_plural_spellings(singular: str) -> list:
    """-S; -X after AU, EU and OU (BATEAUX, JEUX, BIJOUX); -AL and -AIL to -AUX (JOURNAUX,
    TRAVAUX). A noun in -S, -X or -Z keeps its form."""
    if singular.endswith(("S", "X", "Z")):
        return []
    spellings = [singular + "S"]
    if singular.endswith(("AU", "EU", "OU")):
        spellings.append(singular + "X")
    for ending in ("AL", "AIL"):
        if singular.endswith(ending):
            spellings.append(singular[:-len(ending)] + "AUX")
    return spellings


PLURAL_SPELLINGS = {"ENG": english_plural_spellings, "FRA": french_plural_spellings}


def own_plural_singular(language: str, form: str, entries: dict):
    """The singular of a form that refers to itself as a noun while its spelling is the
    regular plural of a noun that also refers to itself, or None. A singular of one or two
    letters does not count: such "plurals" are mostly abbreviations whose S belongs to them
    (GPS, DOS, BBS) or other words (GAS, US)."""
    if entries.get(form) != (form, "N"):
        return None
    for cut in (1, 2, 3):
        for singular in {form[:-cut], form[:-cut] + "Y", form[:-cut] + "AL", form[:-cut] + "AIL"}:
            if (len(singular) >= 3 and singular != form and entries.get(singular) == (singular, "N")
                    and form in PLURAL_SPELLINGS[language](singular)):
                return singular
    return None


def refer_plurals_to_singulars(language: str, entries: dict) -> tuple:
    """The sources list many regular plurals as nouns of their own (WordNet has NAMES, VALUES,
    CONDITIONS for one rare sense; the French lexicon LOGOS, TAXIS), which then refer to
    themselves: FILE NAME and FILE NAMES would be two terms. Such a plural refers to its
    singular instead, unless own-plurals-LANG.txt lists it as a word of its own (PHYSICS,
    GLASSES, COURS). Returns the (plural, singular) pairs changed and the listed words met."""
    own_words = handmade.own_plurals(language)
    changed, kept = [], []
    for form in sorted(entries):
        singular = own_plural_singular(language, form, entries)
        if singular is None:
            continue
        if form in own_words:
            kept.append(form)
        else:
            changed.append((form, singular))
    for form, singular in changed:
        entries[form] = (singular, "N")
    return changed, kept


def report_plurals(language: str, changed: list, kept: list, listing: bool) -> None:
    print(f"{language}: {len(changed)} plurals listed as nouns now refer to their singular, "
          f"{len(kept)} kept as words of their own")
    unused = sorted(handmade.own_plurals(language) - set(kept))
    if unused:
        print(f"{language}: own-plurals-{language}.txt lists words that are no such plural: {' '.join(unused)}")
    if listing:
        for form, singular in changed:
            print(f"{language}\t{form}\t-> {singular}")
        for form in kept:
            print(f"{language}\t{form}\tkept")


# ---------------------------------------------------------------------------------------------
# Closing the lexicon and writing the files


def close_references(entries: dict) -> None:
    """Every reference form is itself an entry: a missing one is added, pointing to itself."""
    for reference, category in list(entries.values()):
        entries.setdefault(reference, (reference, category))


def write_lexicon(path: Path, entries: dict) -> None:
    lines = [f"{form}\t{reference}\t{category}" for form, (reference, category) in sorted(entries.items())]
    path.write_bytes(("\r\n".join(lines) + "\r\n").encode("cp1252"))


def write_word_list(path: Path, words) -> None:
    path.write_bytes(("\ufeff" + "\r\n".join(words) + "\r\n").encode("utf-8"))


def stop_words(language: str, entries: dict, stopwords_folder: Path):
    """Stop-word list 1 and the verb forms to add to the splitters, from two public
    collections: the short list of "stopword" whole, and the larger "stopwords-iso" list only
    where the word has more than two letters and is no noun, adjective or verb of the lexicon
    (that list also holds words such as SYSTEM or INFORMATION). A stop word that the lexicon gives as a verb (IS, SONT) goes to
    the splitters instead: removed, it would join the words on both of its sides."""
    iso = json.loads((stopwords_folder / "stopwords-iso" / "stopwords-iso.json").read_text(encoding="utf-8"))
    short = json.loads(Path(stopwords_folder / "stopword-lists.json").read_text(encoding="utf-8"))
    code2, code3 = {"FRA": ("fr", "fra"), "ENG": ("en", "eng")}[language]

    def words_of(raw):
        for item in raw:
            for piece in re.split(r"['’]", item):   # the apostrophe becomes a space in the text
                word = lexicon_word(piece)
                if word:
                    yield word

    chosen = set(words_of(short[code3]))
    for word in words_of(iso[code2]):
        # Its two-letter entries are mostly country codes (TK, SH, PL), names in technical text.
        if len(word) > 2 and (word not in entries or entries[word][1] == "D"):
            chosen.add(word)
    chosen.update(handmade.EXTRA_STOP_WORDS[language])
    chosen -= handmade.NOT_STOP_WORDS[language]
    verbs = {w for w in chosen if w in entries and entries[w][1] == "V"} - handmade.STOP_NOT_SPLITTER[language]
    return sorted(chosen - verbs), sorted(verbs)


def splitter_list(language: str, verb_stop_words: list) -> list:
    """Punctuation marks and symbols, then the language's expressions and words, then the verb
    forms."""
    listed = handmade.PUNCTUATION + handmade.SYMBOLS + handmade.SPLITTERS[language]
    return listed + [w for w in verb_stop_words if w not in listed]


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--lefff", type=Path, required=True)
    parser.add_argument("--wordnet", type=Path, required=True)
    parser.add_argument("--wordlist", type=Path, action="append", required=True)
    parser.add_argument("--stopwords", type=Path, required=True)
    parser.add_argument("--out", type=Path, required=True)
    parser.add_argument("--list-plurals", action="store_true",
                        help="list the plurals pointed to their singular and the listed ones kept")
    args = parser.parse_args()
    args.out.mkdir(parents=True, exist_ok=True)

    lexicons = {
        "FRA": french_entries(args.lefff, handmade.VERB_PREFERRED["FRA"]),
        "ENG": english_entries(args.wordnet, args.wordlist, handmade.VERB_PREFERRED["ENG"]),
    }
    for language, entries in lexicons.items():
        entries.update(handmade.FORCED_READINGS[language])
        changed, kept = refer_plurals_to_singulars(language, entries)
        close_references(entries)
        write_lexicon(args.out / f"{language}.vxx", entries)
        list1, verb_stop_words = stop_words(language, entries, args.stopwords)
        list2 = splitter_list(language, verb_stop_words)
        list1 = [w for w in list1 if w not in set(list2)]
        write_word_list(args.out / f"{language}-vide-1.vxx", list1)
        write_word_list(args.out / f"{language}-vide-2.vxx", list2)
        categories = defaultdict(int)
        for _, category in entries.values():
            categories[category] += 1
        print(f"{language}: {len(entries)} entries {dict(sorted(categories.items()))}, "
              f"{len(list1)} stop words, {len(list2)} splitters")
        report_plurals(language, changed, kept, args.list_plurals)
    return 0


if __name__ == "__main__":
    sys.exit(main())
