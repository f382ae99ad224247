"""What the kill test and the full-disk test share: a small real project built with
tavirene-batch, the commands under test with the state each starts from, and snapshots of every
file and database table of the project and of the per-user folder, compared item by item."""

import hashlib
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import time

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SAMPLE = os.path.join(TOP, "tests", "fixtures", "demo", "changelog-sample.txt")
PROJECT = "Fiabilite"
PERIODS = ("2015-2016", "2017-2018")
ROWS_PER_PERIOD = 150


class Workspace:
    """A per-user folder and a project under one folder, with the batch program that runs in them."""

    def __init__(self, folder, batch):
        self.folder = folder
        self.batch = batch
        self.user = os.path.join(folder, "user")
        self.root = os.path.join(folder, "project")
        # Inputs stay beside the covered folders (off the small disk of the full-disk test).
        self.inputs = os.path.join(os.path.dirname(folder), "inputs")
        self.env = dict(os.environ, TAVIRENE_USER_DIR=self.user, QT_QPA_PLATFORM="offscreen")

    def start(self, args):
        return subprocess.Popen([self.batch] + args, env=self.env, cwd=self.folder,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def run(self, args, check=True):
        process = self.start(args)
        out, err = process.communicate()
        if check and process.returncode != 0:
            raise RuntimeError("tavirene-batch %s failed (%d): %s" % (" ".join(args), process.returncode, err.strip()))
        return process.returncode, out, err

    def xml(self, name):
        return os.path.join(self.root, "CorpusXML", name)

    def source(self, name):
        return os.path.join(self.inputs, name)

    # The folders a snapshot covers: every file a command may touch.
    def covered(self):
        return [self.user, self.root, os.path.join(self.folder, "imported")]


def write_sources(workspace):
    """Two periods of the changelog sample, and a longer version of the first for a new conversion."""
    with open(SAMPLE, encoding="utf-8") as sample:
        header, *rows = sample.read().splitlines(keepends=True)
    by_period = {period: [row for row in rows if row.split("\t")[3] == period] for period in PERIODS}
    for number, period in enumerate(PERIODS, 1):
        with open(workspace.source("p%d.txt" % number), "w", encoding="utf-8") as out:
            out.write(header + "".join(by_period[period][:ROWS_PER_PERIOD]))
    with open(workspace.source("p1-more.txt"), "w", encoding="utf-8") as out:
        out.write(header + "".join(by_period[PERIODS[0]][:2 * ROWS_PER_PERIOD]))


def indexation(number):
    return "p%d\u00d7text" % number


def build_project(workspace):
    """The whole road once: conversion, extraction, validation, annotation, analysis of two
    periods, their compilation and an archive of the project."""
    os.makedirs(workspace.folder, exist_ok=True)
    os.makedirs(workspace.inputs, exist_ok=True)
    write_sources(workspace)
    run = workspace.run
    run(["init"])
    run(["project", "create", PROJECT, "--lang", "en", "--root", workspace.root])
    for number in (1, 2):
        corpus = "p%d.xml" % number
        run(["convert", PROJECT, workspace.source("p%d.txt" % number), "--encoding", "UTF8", "--out", corpus])
        run(["extract", PROJECT, corpus, "--field", "text"])
        run(["terms", "validate", PROJECT, corpus, "--min-occ", "3"])
        run(["annotate", PROJECT, corpus, "--field", "text"])
        run(["process", PROJECT, corpus, "--field", "index_text", "--minoc", "2", "--mincooc", "2"])
    run(["compile", PROJECT, indexation(1), indexation(2)])
    run(["archive", "export", PROJECT, workspace.source("project.zip")])


# Each command under test: how to bring the built project to the state it starts from (its
# "old" version), and the command that makes the "new" one.
def prepare_nothing(workspace):
    pass


def prepare_more_terms(workspace):
    workspace.run(["terms", "validate", PROJECT, "p1.xml", "--min-occ", "2"])


def prepare_new_index(workspace):
    prepare_more_terms(workspace)
    workspace.run(["annotate", PROJECT, "p1.xml", "--field", "text"])


def prepare_new_analysis(workspace):
    prepare_new_index(workspace)
    workspace.run(ANALYSIS)


ANALYSIS = ["process", PROJECT, "p1.xml", "--field", "index_text", "--minoc", "2", "--mincooc", "2"]


class Command:
    """A command under test: how to bring the built project to the state it starts from (its
    "old" version) and the arguments that make the "new" one. A rerun after a kill may need more
    arguments, and may leave some items other than a first run would."""

    def __init__(self, prepare, arguments, rerun_options=(), rerun_differs=()):
        self.prepare = prepare
        self.arguments = arguments
        self.rerun_options = list(rerun_options)
        self.rerun_differs = set(rerun_differs)


COMMANDS = {
    "convert": Command(prepare_nothing, lambda w: ["convert", PROJECT, w.source("p1-more.txt"), "--encoding", "UTF8",
                                                   "--out", "p1.xml"]),
    "extract": Command(prepare_nothing, lambda w: ["extract", PROJECT, "p1.xml", "--field", "text", "--unitermes"]),
    "annotate": Command(prepare_more_terms, lambda w: ["annotate", PROJECT, "p1.xml", "--field", "text"]),
    "process": Command(prepare_new_index, lambda w: ANALYSIS),
    "compile": Command(prepare_new_analysis, lambda w: ["compile", PROJECT, indexation(1), indexation(2)]),
    # A killed import leaves a partly unpacked project: importing again there is confirmed with
    # --replace, and registers the project once more when the killed import had finished.
    "archive import": Command(prepare_nothing, lambda w: ["archive", "import", w.source("project.zip"),
                                                          os.path.join(w.folder, "imported")],
                              rerun_options=["--replace"], rerun_differs=["user/projets.db table tableProjets"]),
}

# Times of day that files and rows hold (corpus metadata, report headers, names of imported
# projects): masked, so that two runs of a command give the same version.
TIMES = re.compile(rb"\d{1,2} [A-Za-z]{3} \d{4} \d\d:\d\d(:\d\d)?|\d\d/\d\d/\d{4} \d\d:\d\d(:\d\d)?"
                   rb"|\d{4}-\d\d-\d\d[T ]\d\d:\d\d(:\d\d)?")


def digest(data):
    return hashlib.sha256(TIMES.sub(b"<time>", data)).hexdigest()


# Files whose text holds the time of the run: the logbooks.
def is_logbook(path):
    return os.sep + "Log" + os.sep in path or path.endswith(".html")


def table_digests(path):
    """Each table of a database as a digest of its sorted rows. Opening rolls back what a killed
    writer left in its journal, as the program itself would."""
    digests = {}
    connection = sqlite3.connect(path, timeout=5)
    try:
        tables = [row[0] for row in connection.execute("SELECT name FROM sqlite_master WHERE type='table'")]
        for table in tables:
            rows = sorted(repr(row) for row in connection.execute('SELECT * FROM "%s"' % table.replace('"', '""')))
            digests[table] = digest("\n".join(rows).encode())
    finally:
        connection.close()
    return digests


def snapshot(workspace):
    """Every file (content digest) and every database table (rows digest), by a name relative to
    the workspace. A database that cannot be read at all is recorded as such."""
    items = {}
    for base in workspace.covered():
        for folder, _, files in os.walk(base):
            for name in files:
                path = os.path.join(folder, name)
                key = os.path.relpath(path, workspace.folder)
                if name.endswith(("-journal", "-wal", "-shm")):
                    continue
                if is_logbook(path):
                    items[key] = "logbook"
                elif name.endswith(".db"):
                    try:
                        for table, rows in table_digests(path).items():
                            items[key + " table " + table] = rows
                    except sqlite3.DatabaseError as error:
                        items[key] = "unreadable database: %s" % error
                else:
                    with open(path, "rb") as data:
                        items[key] = digest(data.read())
    return items


# Language lexicons (megabytes) are only read by the commands under test: linked, not copied.
LINKED_SIZE = 1 << 20


def copy_or_link(source, target):
    if os.path.getsize(source) >= LINKED_SIZE and source.endswith(".vxx"):
        try:
            os.link(source, target)
            return
        except OSError:   # another file system (the full-disk test's tmpfs)
            pass
    shutil.copy2(source, target)


def save_state(workspace, target):
    """Copies what a snapshot covers into `target`."""
    shutil.rmtree(target, ignore_errors=True)
    os.makedirs(target)
    for base in workspace.covered():
        if os.path.exists(base):
            shutil.copytree(base, os.path.join(target, os.path.basename(base)), symlinks=True,
                            copy_function=copy_or_link)


def restore_state(workspace, source):
    for base in workspace.covered():
        shutil.rmtree(base, ignore_errors=True)
        saved = os.path.join(source, os.path.basename(base))
        if os.path.exists(saved):
            shutil.copytree(saved, base, symlinks=True, copy_function=copy_or_link)


def compare(after, old, new, volatile):
    """What is wrong with `after` when every item must be its old or its new version: items
    corrupted (neither), items lost (in both versions, gone), and stray files (in neither
    version: temporary files left behind, listed apart)."""
    corrupted, lost, stray = [], [], []
    for key in sorted(set(old) | set(new) | set(after)):
        if key in volatile:
            continue
        value = after.get(key)
        if value is None:
            if key in old and key in new:
                lost.append(key)
        elif key not in old and key not in new:
            stray.append(key)
        elif value != old.get(key) and value != new.get(key):
            corrupted.append(key)
    return corrupted, lost, stray


def mixed(after, old, new, volatile):
    """True when some items are at their new version and others still at their old one."""
    changed = [key for key in set(old) | set(new) if key not in volatile and old.get(key) != new.get(key)]
    states = {("new" if after.get(key) == new.get(key) else "old") for key in changed
              if after.get(key) in (old.get(key), new.get(key))}
    return len(states) > 1


def changed_bytes(workspace, old, new):
    """The size of every file the command wrote or changed, as it is after the command."""
    total = 0
    for key in set(new):
        if new[key] != old.get(key):
            path = os.path.join(workspace.folder, key.split(" table ")[0])
            if os.path.isfile(path):
                total += os.path.getsize(path)
    return total


class CommandCase:
    """One command with its old state saved, its new state known and the items that differ
    between two clean runs (times, names holding a date) set apart."""

    def __init__(self, workspace, name, states_folder):
        self.workspace = workspace
        self.name = name
        command = COMMANDS[name]
        prepare = command.prepare
        self.arguments = command.arguments(workspace)
        self.rerun_arguments = self.arguments + command.rerun_options
        self.rerun_differs = command.rerun_differs
        self.old_state = os.path.join(states_folder, name.replace(" ", "-") + "-old")
        restore_state(workspace, os.path.join(states_folder, "built"))
        prepare(workspace)
        save_state(workspace, self.old_state)
        self.old = snapshot(workspace)
        started = time.monotonic()
        workspace.run(self.arguments)
        self.duration = time.monotonic() - started
        self.new = snapshot(workspace)
        self.written = changed_bytes(workspace, self.old, self.new)
        restore_state(workspace, self.old_state)
        started = time.monotonic()
        workspace.run(self.arguments)
        # The longer of two runs: a single quick one would put every kill in the start-up.
        self.duration = max(self.duration, time.monotonic() - started)
        again = snapshot(workspace)
        self.volatile = {key for key in set(self.new) | set(again) if self.new.get(key) != again.get(key)}
        self.backups = [key for key in self.new if key.endswith(".bak")]
        if self.old == self.new:
            raise RuntimeError("%s changes nothing: the test could not tell old from new" % name)

    def restore(self):
        restore_state(self.workspace, self.old_state)


def prepare_cases(workspace, names, states_folder):
    build_project(workspace)
    save_state(workspace, os.path.join(states_folder, "built"))
    return [CommandCase(workspace, name, states_folder) for name in names]


def batch_program(argv):
    """The tavirene-batch to test: the first argument, else the one of build/."""
    program = argv[1] if len(argv) > 1 and not argv[1].startswith("-") else os.path.join(TOP, "build", "cli", "tavirene-batch")
    if not os.access(program, os.X_OK):
        sys.exit("no tavirene-batch at %s (build it first)" % program)
    return os.path.abspath(program)
