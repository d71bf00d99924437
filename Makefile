# The two commands of the README: `make run` plays the show, `make test` runs the tests.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test test-sanitize build deps bench clean web serve

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-show $(BUILD)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The tests again in a build under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	@cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=Debug -DMOLTRA_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD)-sanitize -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(BUILD)-sanitize --output-on-failure -j $(JOBS)

# The page: WebAssembly with emscripten (scripts/install-deps --web brings it), from the data
# files of the native build; `make serve` serves it on 127.0.0.1.
web: build
	@scripts/install-deps --web
	@scripts/build-web build-web $(BUILD)

serve: web
	@node scripts/serve-web.js build-web

bench: build
	@scripts/bench $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize build-web
