# The two commands of the README: `make run` plays the show, `make test` runs the tests.
# `make help` lists every target.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
PORT ?= 8080
ARGS ?=

# Quiet: no folder messages from the makes CMake runs, no configure chatter, no
# per-rule messages; warnings and errors still show.
MAKEFLAGS += --no-print-directory
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c
CONFIGURE = cmake -S . -B $(1) --log-level=WARNING -DCMAKE_RULE_MESSAGES=OFF -DCMAKE_INSTALL_MESSAGE=LAZY $(2) >/dev/null
# A build that says only what it makes (the forge's files), not every target it visits.
BUILD_QUIETLY = cmake --build $(1) -j $(JOBS) $(2) | sed -u '/Built target/d'

.DEFAULT_GOAL := build
.PHONY: help build run test test-sanitize bench install uninstall deps test-deps web serve clean

help:
	@echo "make              the same as make build"
	@echo "make build        builds the program and its data files in $(BUILD)/ (no tests, no benchmarks)"
	@echo "make run          plays the show (with no display: records it to $(BUILD)/show.mp4)"
	@echo "                  options go in ARGS, e.g. make run ARGS=\"--scale 2 --fullscreen\""
	@echo "make test         builds the tests and runs them"
	@echo "make test-sanitize  the tests again under AddressSanitizer and UndefinedBehaviorSanitizer"
	@echo "make bench        times the program (scripts/bench)"
	@echo "make install      installs into PREFIX (default /usr/local): PREFIX=DIR for another folder"
	@echo "make uninstall    removes what make install installed (listed in $(BUILD)/installed-files.txt)"
	@echo "make web          builds the page (WebAssembly): build-web/site/ holds what a web server serves"
	@echo "make serve        serves build-web/site/ on http://127.0.0.1:PORT/ (PORT=8080 unless told)"
	@echo "make deps         installs the Debian packages the build needs (scripts/install-deps)"
	@echo "make test-deps    and those the tests and benchmarks need (scripts/install-deps --test)"
	@echo "make clean        removes the build folders"

deps:
	@scripts/install-deps

test-deps:
	@scripts/install-deps --test

build: deps
	@echo "Building the program and its data in $(BUILD)/"
	@$(call CONFIGURE,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo)
	@$(call BUILD_QUIETLY,$(BUILD))

run: build
	@scripts/run-show $(BUILD) $(ARGS)

test: test-deps build
	@echo "Building the tests"
	@$(call BUILD_QUIETLY,$(BUILD),--target moltra_tests)
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The tests again in a build under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: test-deps
	@echo "Building the program and the tests under the sanitizers in $(BUILD)-sanitize/"
	@$(call CONFIGURE,$(BUILD)-sanitize,-DCMAKE_BUILD_TYPE=Debug -DMOLTRA_SANITIZE=ON)
	@$(call BUILD_QUIETLY,$(BUILD)-sanitize,--target all moltra_tests)
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(BUILD)-sanitize --output-on-failure -j $(JOBS)

# CMake's own manifest is rewritten by any install from the build folder (the tests make
# one); the list of what `make install` put where is kept beside it under a name of its own.
INSTALLED = $(BUILD)/installed-files.txt

install: build
	@cmake --install $(BUILD) --prefix "$(PREFIX)" --strip
	@cp $(BUILD)/install_manifest.txt $(INSTALLED)
	@echo "Installed into $(PREFIX): run $(PREFIX)/bin/moltra (make uninstall takes it away)"

uninstall:
	@test -f $(INSTALLED) || { echo "make uninstall: nothing installed from $(BUILD)/"; exit 1; }
	@xargs -d '\n' rm -f < $(INSTALLED)
	@sed -n -E 's#/(share|lib)/moltra/.*#/\1/moltra#p' $(INSTALLED) | sort -u | xargs -r -d '\n' rmdir --ignore-fail-on-non-empty
	@echo "Removed the $$(grep -c '' $(INSTALLED)) files listed in $(INSTALLED)"
	@rm -f $(INSTALLED)

# The page: WebAssembly with emscripten (scripts/install-deps --web brings it), from the data
# files of the native build; `make serve` serves it on 127.0.0.1.
web: build
	@scripts/install-deps --web
	@scripts/build-web build-web $(BUILD)

serve: web
	@node scripts/serve-web.js build-web/site --port $(PORT)

bench: test-deps build
	@$(call BUILD_QUIETLY,$(BUILD),--target moltra_bench)
	@scripts/bench $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize build-web
