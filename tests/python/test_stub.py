"""The type stub names what the module has, no more and no less, with the same
parameters."""
import ast
import inspect
import pathlib

import trivalo

STUB = pathlib.Path(trivalo.__file__).with_name("trivalo.pyi")


def stub_names():
    tree = ast.parse(STUB.read_text(encoding="utf-8"))
    top, classes = {}, {}
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            top[node.name] = [a.arg for a in node.args.args]
        elif isinstance(node, ast.ClassDef):
            members = {}
            for item in node.body:
                if isinstance(item, ast.FunctionDef):
                    members[item.name] = [a.arg for a in item.args.args][1:]
                elif isinstance(item, ast.AnnAssign):
                    members[item.target.id] = None
            classes[node.name] = members
    return top, classes


def parameters(doc_owner):
    # pybind11 writes the signature as the docstring's first line: "name(self: X, a: int, ...) -> ..."
    first = (doc_owner.__doc__ or "").splitlines()[0]
    inside = first[first.index("(") + 1:first.rindex(")")]
    names = [p.split(":")[0].strip() for p in inside.split(", ") if p.strip()]
    return [n for n in names if n != "self"]


def test_the_stub_lists_every_public_name_of_the_module_and_its_classes():
    top, classes = stub_names()
    module_names = {n for n in dir(trivalo) if not n.startswith("_")}
    stub_top = set(top) | set(classes) | {"SIMULATOR_LIBRARY", "Progress", "CounterSettings"}
    assert module_names - stub_top == set()
    assert {n for n in set(top) | set(classes) if n not in module_names} == set()
    for name, members in classes.items():
        if name == "Error":  # its attributes are set on each instance
            assert set(members) == {"message", "outcome"}
            continue
        cls = getattr(trivalo, name)
        public = {n for n in dir(cls) if not n.startswith("_")} - set(dir(Exception))
        assert public == {n for n in members if not n.startswith("_")}, name
        for member, params in members.items():
            if params is None or member.startswith("_"):
                continue
            assert parameters(getattr(cls, member)) == params, f"{name}.{member}"
    for name, params in top.items():
        assert parameters(getattr(trivalo, name)) == params, name
