# The whole set-up is `make run` (build and play) or `make test` (build and
# check everything). Both install missing Debian packages first, then build
# incrementally; a second run only rebuilds what changed.
BUILD      ?= build
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
DEB_OUT    ?= build-deb

# The builds run make underneath; their "Entering directory" lines are noise.
MAKEFLAGS  += --no-print-directory

.PHONY: all setup configure build run test test-unit fuzz bench screenshots pot po-update install uninstall deb clean

all: build

setup:
	@bash scripts/setup.sh

$(BUILD)/CMakeCache.txt:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null

configure: setup $(BUILD)/CMakeCache.txt

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/yolkshaper $(ARGS)

$(FUZZ_BUILD)/CMakeCache.txt:
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DYS_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

fuzz: setup $(FUZZ_BUILD)/CMakeCache.txt
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

test: build fuzz
	@bash scripts/run-tests.sh $(BUILD) $(FUZZ_BUILD) $(JOBS)

# Every benchmark with repetitions (REPS of them), one table of figure,
# median and goal on the terminal and in $(BUILD)/bench/table.md.
REPS ?= 9
bench: build
	@bash scripts/run-bench.sh $(BUILD) $(REPS)

screenshots: build
	@bash scripts/screenshots.sh $(BUILD)

# The translations (po/README.md): the template from the code's marked
# texts, then every language's catalog merged with it.
pot: setup
	@bash scripts/po-template.sh .

po-update: pot
	@for lang in $$(grep -v '^#' po/LINGUAS); do \
	  msgmerge --quiet --update --backup=none --previous po/$$lang.po po/yolkshaper.pot || exit 1; \
	done

# DESTDIR (staged installs) is honoured from the command line or the environment.
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

uninstall: build
	@PREFIX="$(PREFIX)" DESTDIR="$(DESTDIR)" bash scripts/uninstall.sh $(BUILD)

# The Debian packages (debian/), built from a copy of the tree into DEB_OUT.
deb: setup
	@bash scripts/build-deb.sh $(DEB_OUT) $(JOBS)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(DEB_OUT)
