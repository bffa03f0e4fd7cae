#!/usr/bin/env python3
"""The build's own warnings are errors: reads a configured build's compile_commands.json and fails
when a source of the project (src/, tests/, tools/, and the header checks, each of which includes
one of the project's headers) is compiled without -Werror or with -Wno-error after it, when what
Qt's code generators write (the moc's mocs_compilation.cpp, the resource compiler's qrc_*.cpp) is
compiled with warnings as errors, or when a source that includes its own moc output ("X.moc")
would find it outside a system folder (where its warnings would be errors).
   check_werror_flags.py BUILD_DIR"""
import json, os, re, shlex, sys

build = os.path.realpath(sys.argv[1])
bad = []
counts = {'project': 0, 'generated': 0}
for e in json.load(open(os.path.join(build, 'compile_commands.json'))):
    f = os.path.realpath(e['file'])
    args = shlex.split(e['command']) if 'command' in e else e['arguments']
    flags = [a for a in args if a in ('-Werror', '-Wno-error')]
    errors = bool(flags) and flags[-1] == '-Werror'
    generated = f.startswith(build + os.sep) and not re.search(r'_headers/[^/]+\.cpp$', f)
    counts['generated' if generated else 'project'] += 1
    if generated and errors:
        bad.append(f'generated source compiled with warnings as errors: {f}')
    elif not generated and not errors:
        bad.append(f'project source compiled without -Werror: {f}')
    if not generated and f.endswith('.cpp'):
        for inc in re.findall(r'^\s*#\s*include\s*"([^"/]+\.moc)"', open(f, encoding='utf-8').read(), re.M):
            systems = [args[i + 1] for i, a in enumerate(args[:-1]) if a == '-isystem']
            if not any(os.path.exists(os.path.join(d, inc)) for d in systems):
                bad.append(f'{f} includes {inc}, not from a system folder')
if not counts['project']:
    bad.append('no project source in the compile commands')
print('\n'.join(bad) or f"ok: {counts['project']} project sources with warnings as errors, "
      f"{counts['generated']} generated ones without")
sys.exit(1 if bad else 0)
