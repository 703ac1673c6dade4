# What the public headers declare and leave to the shared library, from clang's JSON dump
# of one namespace (clang -Xclang -ast-dump=json -Xclang -ast-dump-filter=<namespace>), or
# of a whole translation unit, of which the top level in the files named counts.
#   jq -r -n --arg space <namespace> -f declarations.jq
#   jq -r -n --arg space "" -f declarations.jq --args <file>...
# Prints one line per finding:
#   link <mangled name> <tls|plain>   a function or variable the library must define
#   undefined <qualified name>        a member function template of a class that no header
#                                     defines: no user can instantiate it
# A function that has a body, is inline, constexpr, defaulted, deleted or pure somewhere
# in the headers needs nothing from the library. Class templates are left out (only the
# library knows what it instantiates), but an explicit instantiation declared in a header
# (extern template) promises its members. A function template outside a class may be
# declared only, for use in decltype.

def qualify($scope; $name): if $scope == "" then $name else "\($scope)::\($name)" end;

def defines:
  ([.inner[]? | select(.kind == "CompoundStmt")] | length > 0)
  or .inline == true or .constexpr == true or .consteval == true or .pure == true
  or .isImplicit == true or .explicitlyDefaulted != null or .explicitlyDeleted == true;

# The declarations below one node; $scope is its qualified name, $record what it is: "class",
# "instance" (of a class template) or false.
def declarations($scope; $record):
  if .kind == "NamespaceDecl" then
    if (.name // "") == "" then empty  # an anonymous namespace is no one's interface
    else qualify($scope; .name) as $inner | .inner[]? | declarations($inner; false) end
  elif .kind == "LinkageSpecDecl" then .inner[]? | declarations($scope; $record)
  elif .kind == "CXXRecordDecl" or .kind == "ClassTemplateSpecializationDecl" then
    if .isImplicit == true or .completeDefinition != true then empty
    else
      (if .kind == "CXXRecordDecl" and $record != "instance" then "class" else "instance" end) as $kind
      | qualify($scope; .name) as $inner | .inner[]? | declarations($inner; $kind)
    end
  elif .kind == "FriendDecl" then
    # A friend function belongs to the enclosing namespace. The friends of an instance of
    # a class template are specializations of templates, which their users instantiate.
    if $record == "instance" then empty else . end
    | ($scope | sub("::[^:]*$"; "") | if . == $scope then "" else . end) as $space
    | .inner[]? | declarations($space; false)
  elif .kind == "FunctionTemplateDecl" then
    # The templated declaration; the specializations the headers use follow it. A member
    # template may be defined after its class, in the class's namespace.
    first(.inner[]? | select(.kind | test("Function|Method|Constructor|Destructor|Conversion")))
    | select($record == "class" or .previousDecl != null)
    | {template: true, id, previous: .previousDecl, name: qualify($scope; .name), defines: defines}
  elif (.kind | test("^(Function|CXXMethod|CXXConstructor|CXXDestructor|CXXConversion)Decl$")) then
    select(.mangledName != null)
    | {template: false, id, previous: .previousDecl, symbol: .mangledName, tls: false, defines: defines}
  elif .kind == "VarDecl" then
    select(.mangledName != null)
    | (($record != false and .storageClass == "static" or .storageClass == "extern") and .init == null) as $declared
    | {template: false, id, previous: .previousDecl, symbol: .mangledName, tls: (.tls != null),
       defines: (($declared | not) or .inline == true or .constexpr == true)}
  else empty end;

# The file paths of the locations below a node, in the order clang printed them.
def named_files: [.. | objects | select(has("file") and has("line")) | .file];

# The top-level declarations of a translation unit that lie in $files. clang names a
# location's file only where it differs from that of the location printed before, so the
# walk carries the last file named.
def top_level_in($files):
  reduce .inner[] as $decl ({file: null, found: []};
    ((($decl.loc // {}) | named_files | last) // .file) as $at
    | .found += (if $at | IN($files[]) then [$decl] else [] end)
    | .file = (($decl | named_files | last) // $at))
  | .found[];

[inputs
 | if $space == "" then top_level_in($ARGS.positional) | select(.kind != "NamespaceDecl")
   else select(.kind == "NamespaceDecl" and .name == $space) end
 | declarations(""; false)]
| . as $all
| (map(select(.template | not)) | group_by(.symbol)[]
   | select(all(.defines | not))
   | "link \(.[0].symbol) \(if .[0].tls then "tls" else "plain" end)"),
  # A template's declarations are chained by previousDecl to the first one.
  (map(select(.template)) | (map({key: .id, value: .previous}) | from_entries) as $previous
   | map(. + {first: (.id | until($previous[.] == null; $previous[.]))})
   | group_by(.first)[]
   | select(all(.defines | not))
   | "undefined \(.[0].name)")
