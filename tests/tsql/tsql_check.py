#!/usr/bin/env python3
"""Checks that every statement text the product sends to SQL Server is valid
T-SQL, with sqlglot's tsql dialect.

usage: tsql_check.py STATEMENT_TEXTS_PROGRAM   check what the program writes
       tsql_check.py --self-test               prove that faulty texts fail

This sqlglot version keeps procedure calls, DECLARE and SET as unparsed
commands, so those are checked here: a call by procedure name and arguments,
DECLARE and SET by their shape. Any other statement it cannot parse fails.
"""
import json
import re
import subprocess
import sys

import sqlglot
from sqlglot import ErrorLevel, exp

# The procedures the product calls: positional argument count, or the names
# of the parameters it passes by name.
PROCEDURES = {
    "spimportaafd": 4,
    "sp_getapplock": {"@resource", "@lockmode", "@lockowner", "@locktimeout"},
    "sp_releaseapplock": {"@resource", "@lockowner"},
}
CALL = re.compile(r"^\s*exec(?:ute)?\s+(?:@\w+\s*=\s*)?([\w.\[\]]+)(.*)$", re.I | re.S)
DECLARE = re.compile(r"^\s*declare\s+@\w+\s+\w+(\s*\(\s*\d+\s*\))?\s*$", re.I)
SET_OPTION = re.compile(r"^\s*set\s+(nocount|xact_abort)\s+(on|off)\s*$", re.I)
VALUE = re.compile(r"^(\?|@\w+|-?\d+|N?'(?:[^']|'')*')$", re.S)


def split_outside_quotes(text, separator):
    """Pieces of text between separators that stand outside '...', [...] and (...)."""
    pieces, current, quote, depth = [], "", None, 0
    for c in text:
        if quote:
            if c == quote:
                quote = None
        elif c == "'":
            quote = "'"
        elif c == "[":
            quote = "]"
        elif c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        elif c == separator and depth == 0:
            pieces.append(current)
            current = ""
            continue
        current += c
    pieces.append(current)
    return pieces


def check_call(match):
    name = match.group(1).split(".")[-1].strip("[]").lower()
    expected = PROCEDURES.get(name)
    if expected is None:
        return f"call of unknown procedure {match.group(1)}"
    rest = match.group(2).strip()
    args = [a.strip() for a in split_outside_quotes(rest, ",")] if rest else []
    if isinstance(expected, int):
        if len(args) != expected:
            return f"{name} takes {expected} arguments, given {len(args)}"
        bad = [a for a in args if not VALUE.match(a)]
        return f"{name}: not a value: {bad[0]}" if bad else None
    names = set()
    for arg in args:
        key, equals, value = arg.partition("=")
        if not equals or not re.match(r"^@\w+$", key.strip()) or not VALUE.match(value.strip()):
            return f"{name}: not a named argument: {arg}"
        names.add(key.strip().lower())
    if names != expected:
        return f"{name}: parameters {sorted(names)}, expected {sorted(expected)}"
    return None


def check_statement(sql):
    """None when every statement of the batch is valid T-SQL, else why not."""
    for part in split_outside_quotes(sql, ";"):
        if not part.strip():
            continue
        call = CALL.match(part)
        if call:
            error = check_call(call)
        elif DECLARE.match(part) or SET_OPTION.match(part):
            error = None
        else:
            try:
                trees = sqlglot.parse(part, read="tsql", error_level=ErrorLevel.RAISE)
                error = None
                if not trees or any(t is None or isinstance(t, exp.Command) for t in trees):
                    error = "not a statement sqlglot understands"
            except (sqlglot.errors.SqlglotError, RuntimeError) as e:  # the tokenizer raises the latter
                error = str(e).splitlines()[0]
        if error:
            return error
    return None


def check_program(program):
    texts = json.loads(subprocess.run([program], check=True, capture_output=True,
                                      text=True).stdout)
    failures = 0
    for text in texts:
        error = check_statement(text["sql"])
        if error:
            failures += 1
            print(f"FAIL {text['name']}: {error}\n{text['sql']}\n")
    print(f"{len(texts)} statement texts, {failures} with T-SQL errors")
    return 1 if failures or not texts else 0


FAULTY = [
    "selec 1",
    "select a from t where",
    "insert into t (a) values (?,",
    "update t set a = ? where",
    "select count(*) as n from [2024afd.dbo.t",
    "exec spImportaAfd ?, ?, ?",
    "exec spImportaAfd ?, ?, ?, ?, ?",
    "exec spOutro ?",
    "execute sp_getapplock @Resource = ?, @LockMode = 'Exclusive'",
    "declare @r",
    "set nocount on; selec 1",
]
SOUND = [
    "select top 1 a from [2024afd].dbo.[tbafd_00014003750012345] where b = ?",
    "exec spImportaAfd ?, ?, ?, ?",
    "set nocount on;\r\ndeclare @r int;\r\nexecute @r = sp_getapplock @Resource = ?, "
    "@LockMode = 'Exclusive', @LockOwner = 'Session', @LockTimeout = 0;\r\nselect @r as r",
]


def self_test():
    wrong = [s for s in FAULTY if check_statement(s) is None]
    wrong += [s for s in SOUND if check_statement(s) is not None]
    for s in wrong:
        print(f"misjudged: {s!r}: {check_statement(s)}")
    print(f"{len(FAULTY) + len(SOUND)} cases, {len(wrong)} misjudged")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(self_test() if sys.argv[1:] == ["--self-test"] else check_program(sys.argv[1]))
