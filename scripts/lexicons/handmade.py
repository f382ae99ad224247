"""The hand-made part of the lexical data: splitters (stop-word list 2), a few stop words the
public lists miss, and the forms whose verb reading wins over a rare noun homograph.

Everything is written in the normalised form (upper case, no accents). A splitter is matched as
whole words between spaces in the prepared text, where every punctuation mark stands alone.
"""
from pathlib import Path

# Punctuation marks that end a segment: those the text preparation isolates as tokens of their
# own ("|" is the segment break itself), and a hyphen or a star standing alone (a dash, a
# bullet). Quotation marks and typographic apostrophes become spaces before that, so they
# neither appear here nor cut anything.
PUNCTUATION = [
    ".", ",", ";", ":", "!", "?", "(", ")", "[", "]", "{", "}", "<", ">", "=", "\\", "^", "`",
    "\"", "…", "-", "--", "*",
]

# Symbols that text puts between words ("drag & drop", "50 %", "# 1234" once the digits are
# gone, "**" as a list bullet, "tcp / ip"), each alone and in runs of up to four; glued to a
# word they stay part of it (C#, $HOME, *NIX, __INIT__). Of the other symbols, "=", "^", "\"
# and "|" are isolated by the text preparation ("|" is the segment break itself) and "+" and "~"
# become spaces there, so they need no line. Also the mathematical dot, minus and arrow that
# translations put between words.
SYMBOLS = [run * length for run in ("#", "$", "%", "&", "*", "@", "_", "/") for length in (1, 2, 3, 4)
           if run * length not in PUNCTUATION] + ["\u22c5", "\u2212", "\u2192"]

SPLITTERS = {
    "FRA": [
        # expressions (applied before single words, whatever their place here)
        "P . EX .", "C . -A-D .", "C-A-D",   # abbreviations, once their stops stand apart
        "C EST A DIRE", "C EST-A-DIRE", "PAR EXEMPLE", "AINSI QUE", "TEL QUE", "TELS QUE",
        "TELLE QUE", "TELLES QUE", "AFIN DE", "AFIN D", "AFIN QUE", "PARCE QUE", "PARCE QU",
        "ALORS QUE", "BIEN QUE", "TANDIS QUE", "Y COMPRIS", "EN PARTICULIER", "GRACE A",
        "GRACE AU", "GRACE AUX", "EN OUTRE", "DE PLUS", "PAR AILLEURS", "LORS DE", "LORS D",
        "A PARTIR DE", "A PARTIR D", "AU LIEU DE", "EN FONCTION DE", "IL S AGIT", "IL EST",
        "IL Y A", "C EST", "A PROPOS DE", "A PROPOS DES", "A PROPOS D", "A PROPOS",
        "UN GRAND NOMBRE DE", "UN GRAND NOMBRE D", "UNE LARGE GAMME DE", "UNE LARGE GAMME D",
        "UNE GRANDE VARIETE DE", "UNE GRANDE VARIETE D", "LA PLUPART DES", "LA PLUPART DU",
        "FAIT PARTIE", "FONT PARTIE", "PREND EN CHARGE", "PRENNENT EN CHARGE",
        "PRENANT EN CHARGE", "PRENDRE EN CHARGE", "PRIS EN CHARGE", "PRISE EN CHARGE PAR",
        # "basé sur" joins two terms, it is not part of one ("serveur basé sur ...")
        "BASE SUR", "BASEE SUR", "BASES SUR", "BASEES SUR",
        # coordination and subordination
        "ET", "OU", "MAIS", "DONC", "NI", "CAR", "QUI", "QUE", "QU", "DONT", "LEQUEL",
        "LAQUELLE", "LESQUELS", "LESQUELLES", "AUQUEL", "AUXQUELS", "AUXQUELLES", "DUQUEL",
        "DESQUELS", "DESQUELLES", "COMME", "LORSQUE", "LORSQU", "QUAND", "SI", "PUISQUE",
        "PUISQU", "QUOIQUE", "NOTAMMENT", "CEPENDANT", "TOUTEFOIS", "NEANMOINS", "POURTANT",
        "AINSI", "ENSUITE", "PUIS", "ENFIN", "EGALEMENT", "AUSSI", "ETC", "VOIRE",
        # prepositions that do not join the words of a French term
        "POUR", "AVEC", "SANS", "DANS", "SUR", "SOUS", "ENTRE", "VERS", "CHEZ", "CONTRE",
        "DEPUIS", "PENDANT", "PARMI", "SELON", "SAUF", "MALGRE", "JUSQU", "JUSQUE",
        # auxiliaries and common verbs, which cut the text even when verbs are kept
        "EST", "SONT", "ETAIT", "ETAIENT", "SERA", "SERONT", "SERAIT", "SERAIENT", "SOIT",
        "SOIENT", "ETRE", "ETE", "ETANT", "ONT", "AVAIT", "AVAIENT", "AURA", "AURONT", "AURAIT",
        "AVOIR", "AYANT", "EU", "FAIT", "FONT", "FAIRE", "PEUT", "PEUVENT", "PEUX", "POUVEZ",
        "DOIT", "DOIVENT", "DEVEZ", "PERMET", "PERMETTENT", "PERMETTANT", "FOURNIT",
        "FOURNISSENT", "CONTIENT", "CONTIENNENT", "UTILISE", "UTILISENT",
    ],
    "ENG": [
        "SUCH AS", "FOR EXAMPLE", "FOR INSTANCE", "AS WELL AS", "IN ORDER TO", "SO THAT",
        "IN ADDITION", "BASED ON", "DEPENDING ON", "ACCORDING TO", "RATHER THAN", "AS WELL",
        "E . G .", "I . E .", "E . G", "I . E",   # abbreviations, once their stops stand apart
        "THERE IS", "THERE ARE", "IT IS", "A WIDE RANGE OF", "A WIDE VARIETY OF",
        "A LARGE NUMBER OF", "A NUMBER OF", "A VARIETY OF", "A SET OF", "A COLLECTION OF",
        "A LOT OF", "FORMS PART", "FORM PART", "IS PART", "ARE PART",
        # coordination and subordination
        "AND", "OR", "BUT", "NOR", "WHICH", "THAT", "WHO", "WHOM", "WHOSE", "WHERE", "WHEN",
        "WHILE", "WHEREAS", "IF", "UNLESS", "BECAUSE", "SINCE", "ALTHOUGH", "THOUGH", "THEN",
        "THAN", "HOWEVER", "INCLUDING", "ETC", "ALSO", "AS",
        # prepositions: English terms put their modifiers in front of the head noun
        "OF", "IN", "ON", "AT", "TO", "FOR", "FROM", "WITH", "WITHOUT", "BY", "VIA", "INTO",
        "ONTO", "ABOUT", "UNDER", "OVER", "BETWEEN", "THROUGH", "AGAINST", "DURING", "BEFORE",
        "AFTER", "WITHIN", "ACROSS", "AMONG", "UPON", "TOWARDS", "TOWARD", "LIKE", "UNTIL",
        # auxiliaries and modals, which cut the text even when verbs are kept
        "IS", "ARE", "WAS", "WERE", "BE", "BEEN", "BEING", "AM", "HAS", "HAVE", "HAD", "HAVING",
        "DO", "DOES", "DID", "DONE", "CAN", "CANNOT", "COULD", "WILL", "WOULD", "SHALL",
        "SHOULD", "MAY", "MIGHT", "MUST", "NEEDS", "ALLOWS", "PROVIDES", "CONTAINS", "INCLUDES",
        "USES", "USED", "USING", "MAKES", "LETS",
    ] + [
        # an infinitive after TO that is also a noun would start a segment: "a tool to convert
        # images" must not give CONVERT IMAGE
        "TO " + verb for verb in (
            "ACCESS", "ADD", "ANALYSE", "ANALYZE", "BUILD", "CHANGE", "CHECK", "COMPILE",
            "CONTROL", "CONVERT", "CREATE", "DEBUG", "DISPLAY", "DOWNLOAD", "EDIT", "EXPORT",
            "FILTER", "FIND", "GENERATE", "GET", "HANDLE", "HELP", "IMPORT", "INSTALL", "LOAD",
            "MAKE", "MANAGE", "MEASURE", "MONITOR", "PARSE", "PLAY", "PRINT", "PROCESS", "READ",
            "RECEIVE", "RUN", "SEARCH", "SEND", "SET", "SHARE", "STORE", "SUPPORT", "TEST",
            "TRACK", "UPDATE", "USE", "VIEW", "WORK", "WRITE")
    ],
}

# Words the public lists miss or leave out here because the lexicon holds them as nouns or
# adjectives: the pieces left by elision, determiners and quantifiers, small numbers.
EXTRA_STOP_WORDS = {
    "FRA": ["C", "D", "J", "L", "M", "N", "S", "T", "Y", "AUJOURD", "HUI", "TOUT", "TOUS",
            "TOUTE", "TOUTES", "AUTRE", "AUTRES", "CHAQUE", "QUELQUE", "QUELQUES", "CERTAIN",
            "CERTAINE", "CERTAINS", "CERTAINES", "AUCUN", "AUCUNE", "DIVERS", "DIVERSES",
            "DIFFERENT", "DIFFERENTE", "DIFFERENTS", "DIFFERENTES", "NOMBREUX", "NOMBREUSES",
            "PLUS", "MOINS", "BIEN", "NON", "OUI", "TEL", "TELS", "TELLE", "TELLES", "MEMES",
            "SEUL", "SEULE", "SEULS", "SEULES", "DEUX", "TROIS", "QUATRE", "CINQ", "SIX", "SEPT",
            "HUIT", "NEUF", "DIX", "CENT", "MILLE", "TRES", "TROP", "ICI", "LA"],
    "ENG": ["S", "T", "D", "LL", "VE", "RE", "M", "DON", "WON", "ALL", "ANY", "EACH", "EVERY", "OTHER",
            "SOME", "SEVERAL", "MANY", "MUCH", "MORE", "MOST", "FEW", "LESS", "LEAST", "OWN",
            "SAME", "VARIOUS", "NO", "NOT", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN",
            "EIGHT", "NINE", "TEN", "HUNDRED", "THOUSAND", "ITS", "YOUR", "VERY", "JUST", "EVEN",
            "ONLY", "OUT", "UP", "DOWN", "OFF", "SO", "AN", "A", "THE", "FOLLOWING"],
}

# Entries of the public lists that are names or content words here, or no words at all (the
# English collection has "ableabout", two entries run together).
NOT_STOP_WORDS = {
    "FRA": set(),
    "ENG": {"MICROSOFT", "MSIE", "ABLEABOUT"},
}

# Verb forms of the public lists that stay stop words: the French A is also the preposition
# à once accents are gone, and cutting there would split terms such as MACHINE A LAVER.
STOP_NOT_SPLITTER = {
    "FRA": {"A"},
    "ENG": set(),
}

# Forms whose verb reading wins over a noun or adjective homograph ("la donne", "le doit",
# "les avions" of avoir, "utilisé" beside "utilise"): in running text they are nearly always
# verbs.
VERB_PREFERRED = {
    "FRA": {"DONNE", "DOIT", "AVIONS", "SOMMES", "PERMIS", "FAIT", "DIT", "OFFRE", "SERT",
            "PRESENTE", "CONCERNE", "COMPORTE", "SUPPORTE", "AFFICHE", "GERE", "PROPOSE",
            "INCLUT", "REQUIERT", "NECESSITE", "DECRIT", "LIT", "ECRIT", "POSSEDE", "VISE",
            "DEVELOPPE", "AJOUTE", "INSPIRE", "SIGNIFIE", "LANCER", "LANCE", "LIRE", "MONTRE",
            "RECOMMANDE", "TRAITE", "DETERMINE", "EXECUTE", "SERVANT", "PRENANT",
            # participles of the passive, which documents use far more than the adjectives
            "PRIS", "MIS", "FOURNI", "FOURNIS", "FOURNIE", "FOURNIES", "CONCU", "CONCUE",
            "CONCUS", "CONCUES", "DESTINE", "DESTINEE", "DESTINES", "DESTINEES", "ECRITE",
            "ECRITS", "ECRITES", "UTILISEE", "UTILISES", "UTILISEES"},
    "ENG": {"USES", "NEEDS", "ALLOWS", "PROVIDES", "CONTAINS", "INCLUDES", "SUPPORTS", "MAKES",
            "WORKS", "RUNS", "HELPS", "SHOWS", "OFFERS", "DISPLAYS", "REQUIRES", "LETS",
            "USED", "BASED", "WRITTEN", "DESIGNED", "INTENDED", "REQUIRED", "NEEDED",
            "INSTALLED", "INCLUDED", "PROVIDED", "CALLED", "KNOWN", "GIVEN", "MADE", "READS",
            "IMPLEMENTS", "AIMS", "FOUND", "SEE", "WANT", "WANTS", "NEED"},
}

# Readings the public lexicons lack: WordNet knows DEBUG only as a verb and FORMATTED only as a
# verb form, while technical text uses them in terms (DEBUG BUILD, DEBUGGING SYMBOL, NAMED
# PIPE, FORMATTED OUTPUT). form -> (reference form, category letter).
FORCED_READINGS = {
    "FRA": {},
    "ENG": {"DEBUG": ("DEBUG", "N"), "DEBUGGING": ("DEBUGGING", "N"),
            "THREADING": ("THREADING", "N"), "ENCRYPTED": ("ENCRYPTED", "A"),
            "FORMATTED": ("FORMATTED", "A"), "NAMED": ("NAMED", "A"),
            "ENCODED": ("ENCODED", "A")},
}


def own_plurals(language: str) -> set:
    """The plurals that stay words of their own (NEWS, PHYSICS, GLASSES), from
    own-plurals-LANG.txt beside this file: one word a line, "#" starts a comment."""
    path = Path(__file__).resolve().parent / f"own-plurals-{language}.txt"
    words = set()
    for line in path.read_text(encoding="utf-8").splitlines():
        word = line.split("#", 1)[0].strip()
        if word:
            words.add(word)
    return words
